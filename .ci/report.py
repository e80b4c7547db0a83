#!/usr/bin/python3
"""Usage: .ci/report.py FOLDER

The last screen of a failed CI run, read from CTest's records in FOLDER, the
run's: for each leg that failed, its release, the tests that failed in each
build folder it left, with the first lines of each failure, where all of it
is kept, and the command that runs that leg again, on each release that has
the same leg. .ci/run prints it; it reads only what CTest wrote."""

import glob
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET


def first_lines(output, most=5):
    """The first lines of a test's failure: of each failure unittest reports,
    its header and the error's own lines; of any other output, its end."""
    lines = output.splitlines()
    shown = []
    for at, line in enumerate(lines):
        if not re.match(r"(FAIL|ERROR): ", line):
            continue
        if len(shown) == most:
            shown.append("(and more)")
            break
        shown.append(line)
        body = []
        for text in lines[at + 2:]:
            if re.fullmatch(r"=+|-+", text):
                break
            if text[:1] not in ("", " ") and not text.startswith("Traceback "):
                body.append("  " + text)
        shown.extend(body[:4])
    return shown or lines[-10:]


# Where a leg's workflows write CTest's JUnit records: each build folder of
# its clone, or of the contributor's clone that .ci/contributor moves into it.
# Looked for at these depths alone, so that no link a test made is followed:
# a Wine prefix's drive z: is a link to /.
RECORDS = ("zgadywanka/build*/junit.xml", "zgadywanka/contributor/zgadywanka/build*/junit.xml")


def failed_tests(junit):
    """The tests that failed in one CTest run, as (name, output)."""
    return [(case.get("name"), case.findtext("system-out") or "")
            for case in ET.parse(junit).getroot().iter("testcase")
            if case.get("status") == "fail"]


def main(folder):
    listed = subprocess.run(["ctest", "--test-dir", folder, "--show-only=json-v1"],
                            capture_output=True, text=True, check=True).stdout
    legs = {test["name"]: {item["name"]: item["value"] for item in test.get("properties", [])}
            for test in json.loads(listed)["tests"]}
    releases = sorted({label for leg in legs.values() for label in leg.get("LABELS", [])})
    run = ET.parse(os.path.join(folder, "junit.xml")).getroot()
    print(f"\nWhat failed, kept in {folder}:")
    for case in run.iter("testcase"):
        name, status = case.get("name"), case.get("status")
        if status not in ("fail", "notrun"):
            continue
        release, what = name.split("/", 1)
        print(f"\nFAILED: {name}, on Debian {release}")
        if status == "notrun":
            needed = legs[name].get("FIXTURES_REQUIRED", [])
            print(f"  not run: a leg it needs first failed ({', '.join(needed)})")
            continue
        kept = os.path.join(folder, "legs", name.replace("/", "-"))
        builds = sorted(junit for pattern in RECORDS
                        for junit in glob.glob(os.path.join(glob.escape(kept), pattern)))
        shown = False
        for junit in builds:
            tests = failed_tests(junit)
            if not tests:
                continue
            shown = True
            build = os.path.dirname(junit)
            print(f"  tests that failed in {os.path.relpath(build, kept)}:")
            for test, output in tests:
                print(f"    {test}")
                for line in first_lines(output):
                    print(f"      {line}")
            print(f"    CTest's log: {build}/Testing/Temporary/LastTest.log")
        output = (case.findtext("system-out") or "").splitlines()
        if not shown:
            # A build that keeps no records here (the package's, in its
            # chroot) still prints CTest's list of what failed.
            named = [line.strip() for line in output
                     if re.fullmatch(r"\s+\d+ - \S+ \((Failed|Timeout|Not Run)\).*", line)]
            if named:
                print("  tests that failed, as its output names them:")
                for line in named:
                    print(f"    {line}")
            print("  the last lines of its output:")
            for line in output[-12:]:
                print(f"    {line}")
        if os.path.isdir(kept):
            print(f"  its clone and build folders: {kept}")
        print(f"  its whole output: {folder}/Testing/Temporary/LastTest.log")
        print("  run it again from a checkout of the commit, as root:")
        print(f"    bash .ci/run {name}")
        for other in releases:
            if other != release and f"{other}/{what}" in legs:
                print(f"  on {other}:\n    bash .ci/run {other}/{what}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.splitlines()[0])
    main(sys.argv[1])
