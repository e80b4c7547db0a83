"""The release's bill of materials, as .ci/sbom.py writes it: valid
CycloneDX by the validator of the format's own project (its library, in
tests/web/audits), which refuses one that is not; each file with its
SHA-256; and, for the file that holds this build's module, the libraries
that its NOTICES name, as a scanner reads them: the same SPDX expressions,
the upstream version with Debian's beside it, and a purl of the Debian
release. The game's licence is MIT, SPDX's name for Debian's Expat. It is
written alike however often it is written, and never lists the build
record, so that it does not change when only the record does."""

import hashlib
import json
import os
import subprocess
import tempfile
import unittest
from urllib.parse import quote

from debian.debian_support import Version

from player import SOURCE, needs

needs("ZGADYWANKA_BUILD_DIR", tools=("node",))
BUILD = os.environ["ZGADYWANKA_BUILD_DIR"]
VALIDATOR = os.path.join(SOURCE, "tests", "web", "audits", "cyclonedx.mjs")


def validate(path):
    done = subprocess.run(["node", VALIDATOR, path], capture_output=True, text=True, check=False)
    return done.returncode, done.stdout + done.stderr


class Bill(unittest.TestCase):

    def test_valid_and_as_the_notices_say(self):
        with tempfile.TemporaryDirectory() as tmp:
            held, plain = os.path.join(tmp, "zgadywanka-9.9.9-web.zip"), os.path.join(tmp, "notes")
            for path, data in ((held, b"module"), (plain, b"notes")):
                with open(path, "wb") as f:
                    f.write(data)
            notices = os.path.join(BUILD, "NOTICES.json")
            bills = []
            for name in ("a.json", "b.json"):
                subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, ".ci", "sbom.py"),
                                os.path.join(tmp, name), "9.9.9", f"{held}={notices}", plain],
                               check=True, env=dict(os.environ, SOURCE_DATE_EPOCH="1"))
                with open(os.path.join(tmp, name), encoding="utf-8") as f:
                    bills.append(f.read())
            self.assertEqual(bills[0], bills[1])
            status, shown = validate(os.path.join(tmp, "a.json"))
            self.assertEqual(status, 0, shown)

            bill = json.loads(bills[0])
            files = {entry["name"]: entry for entry in bill["components"]}
            self.assertEqual(sorted(files), ["notes", "zgadywanka-9.9.9-web.zip"])
            self.assertEqual(files["notes"]["hashes"],
                             [{"alg": "SHA-256", "content": hashlib.sha256(b"notes").hexdigest()}])
            self.assertNotIn("components", files["notes"])
            with open(notices, encoding="utf-8") as f:
                facts = json.load(f)
            parts, distro = facts["components"], facts["distro"]
            self.assertTrue(parts)
            self.assertRegex(distro, r"^debian-[0-9]+$")
            self.assertEqual(bill["metadata"]["component"]["licenses"], [{"expression": "MIT"}])
            self.assertEqual(
                [(part["name"], part["version"], part["licenses"], part["purl"],
                  part["properties"][:2])
                 for part in files["zgadywanka-9.9.9-web.zip"]["components"]],
                [(part["code"], Version(part["version"]).upstream_version,
                  [{"expression": part["licence"]}],
                  f"pkg:deb/debian/{part['package']}@{quote(part['version'], safe=':')}"
                  f"?arch={part['architecture']}&distro={distro}",
                  [{"name": "zgadywanka:debian-package",
                    "value": f"{part['package']} {part['version']}"},
                   {"name": "zgadywanka:debian-source",
                    "value": f"{part['code']} {part['codeVersion']}"}]) for part in parts])

            # The build record is refused: the bill would change with it.
            record = os.path.join(tmp, "zgadywanka-9.9.9.buildinfo")
            with open(record, "w", encoding="utf-8") as f:
                f.write("Format: 1.0\n")
            done = subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, ".ci", "sbom.py"),
                                   os.path.join(tmp, "c.json"), "9.9.9", plain, record],
                                  capture_output=True, text=True, check=False,
                                  env=dict(os.environ, SOURCE_DATE_EPOCH="1"))
            self.assertNotEqual(done.returncode, 0)
            self.assertIn("zgadywanka-9.9.9.buildinfo is the build record", done.stderr)
            self.assertFalse(os.path.exists(os.path.join(tmp, "c.json")))

            # What the validator refuses: a licence id that SPDX does not know.
            bill["metadata"]["component"]["licenses"] = [{"license": {"id": "Expat"}}]
            with open(os.path.join(tmp, "bad.json"), "w", encoding="utf-8") as f:
                json.dump(bill, f)
            status, shown = validate(os.path.join(tmp, "bad.json"))
            self.assertEqual(status, 1, shown)
            self.assertIn("/metadata/component/licenses/0/license/id", shown)


if __name__ == "__main__":
    unittest.main()
