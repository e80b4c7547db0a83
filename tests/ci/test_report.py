"""A red CI run's last screen names what failed, from CTest's own records:
each leg that failed (not the legs that passed), its Debian release, the
tests that failed in its build folders with the first lines of each
failure, where its clone and output are kept, and the command that runs it
again, with a line for another release only where that release has the same
leg; a leg left out because one it needs failed says so. A leg keeps its
clone when it fails and nothing when it passes.

Played on fixtures: a run of CTest over three legs, one of which fails in a
CMake workflow whose one test fails and leaves a Wine prefix (its z: a link
to /), and .ci/leg on a copy of this tree. Guards a failure that only said
`failed bash .ci/contributor`, a line for another release that cannot work,
logs deleted with the clone, a report that walked the whole disk through a
prefix's link, and a failed leg that kept GBs of Wine prefixes."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from player import SOURCE, needs

needs(tools=("cmake", "ctest", "git", "jq"))

# The run's list: bookworm/x fails in its workflow's test, bookworm/y fails
# where it keeps no CTest records (as a package's build in its chroot),
# bookworm/z needs what bookworm/y sets up, trixie/x passes.
RUN = """cmake_minimum_required(VERSION 3.25)
project(fixture NONE)
enable_testing()
add_test(NAME bookworm/x COMMAND sh ${CMAKE_SOURCE_DIR}/x.sh bookworm-x 3)
add_test(NAME trixie/x COMMAND sh ${CMAKE_SOURCE_DIR}/x.sh trixie-x 2)
add_test(NAME bookworm/y COMMAND sh -c "echo '  7 - inner.test (Failed)'; echo y failing; exit 3")
add_test(NAME bookworm/z COMMAND true)
set_tests_properties(bookworm/x bookworm/y bookworm/z PROPERTIES LABELS bookworm)
set_tests_properties(trixie/x PROPERTIES LABELS trixie)
set_tests_properties(bookworm/y PROPERTIES FIXTURES_SETUP y)
set_tests_properties(bookworm/z PROPERTIES FIXTURES_REQUIRED y)
"""
# A leg that runs a workflow in its folder of the run, as .ci/leg does,
# whose test expects 1 + 1 to be its second argument.
LEG = """set -e
mkdir -p "legs/$1/zgadywanka"
cd "legs/$1/zgadywanka"
cp "$FIXTURE"/workflow/* .
sed -i "s/, 3,/, $2,/" test_fails.py
# What a Windows build leaves: a Wine prefix whose drive z: is /, and a link
# to the run's folder, above the leg's own.
mkdir -p build-x/tests/wineprefix-x/dosdevices
ln -s / build-x/tests/wineprefix-x/dosdevices/z:
ln -s ../../.. build-x/tests/run
cmake --workflow --preset x
"""
PRESETS = """{
  "version": 6,
  "configurePresets": [{"name": "x", "binaryDir": "${sourceDir}/build-x"}],
  "buildPresets": [{"name": "x", "configurePreset": "x"}],
  "testPresets": [{"name": "x", "configurePreset": "x",
                   "output": {"outputJUnitFile": "junit.xml"}}],
  "workflowPresets": [{"name": "x", "steps": [
    {"type": "configure", "name": "x"}, {"type": "build", "name": "x"},
    {"type": "test", "name": "x"}]}]
}
"""
WORKFLOW = """cmake_minimum_required(VERSION 3.25)
project(workflow NONE)
enable_testing()
add_test(NAME fixture.fails COMMAND python3 -m unittest test_fails
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
add_test(NAME fixture.passes COMMAND true)
"""
TEST = """import unittest
class Fails(unittest.TestCase):
    def test_sum(self):
        self.assertEqual(1 + 1, 3, "arithmetic")
"""


def write(folder, files):
    for name, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)


class Report(unittest.TestCase):

    def test_a_failed_run_names_each_failed_leg(self):
        fixture = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, fixture)
        write(fixture, {"CMakeLists.txt": RUN, "x.sh": LEG,
                        "workflow/CMakePresets.json": PRESETS,
                        "workflow/CMakeLists.txt": WORKFLOW, "workflow/test_fails.py": TEST})
        run = os.path.join(fixture, "run")
        subprocess.run(["cmake", "-S", fixture, "-B", run], capture_output=True, check=True)
        ctest = subprocess.run(["ctest", "--test-dir", run, "--output-junit", "junit.xml"],
                               env=dict(os.environ, FIXTURE=fixture), capture_output=True,
                               text=True, check=False)
        self.assertNotEqual(ctest.returncode, 0, ctest.stdout)
        # It reads the records where the leg's workflow put them, following
        # no link: at once, not in the time a walk of the whole disk takes.
        done = subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, ".ci", "report.py"), run],
                              capture_output=True, text=True, check=True, timeout=60)
        report = done.stdout
        parts = {part.split(",")[0]: part for part in report.split("\nFAILED: ")[1:]}
        self.assertEqual(sorted(parts), ["bookworm/x", "bookworm/y", "bookworm/z"], report)
        kept = os.path.join(run, "legs", "bookworm-x")
        for expected in (r"^bookworm/x, on Debian bookworm\n",
                         r"\n  tests that failed in zgadywanka/build-x:\n    fixture\.fails\n"
                         r"      FAIL: test_sum \(test_fails\.Fails\.test_sum\)\n"
                         r"        AssertionError: 2 != 3 : arithmetic\n",
                         rf"\n  its clone and build folders: {re.escape(kept)}\n",
                         r"\n    bash \.ci/run bookworm/x\n  on trixie:\n    bash \.ci/run trixie/x\n"):
            self.assertRegex(parts["bookworm/x"], expected)
        self.assertNotIn("fixture.passes", parts["bookworm/x"])
        self.assertRegex(parts["bookworm/y"], r"as its output names them:\n    7 - inner\.test "
                         r"\(Failed\)\n  the last lines of its output:\n.*\n    y failing\n")
        self.assertNotIn("on trixie", parts["bookworm/y"], "bookworm/y has no trixie leg")
        self.assertRegex(parts["bookworm/z"], r"not run: a leg it needs first failed \(y\)")
        for name in re.findall(r"(?:CTest's log|its whole output): (\S+)", report):
            self.assertTrue(name.startswith(run + "/") and os.path.isfile(name), name)

    def test_a_leg_keeps_its_clone_only_when_it_fails(self):
        tree = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tree)
        # What .ci/leg reads, the records among it.
        for folder in (".ci", "cmake", "targets"):
            shutil.copytree(os.path.join(SOURCE, folder), os.path.join(tree, folder))
        shutil.copy(os.path.join(SOURCE, "CMakePresets.json"), tree)
        for command in (["init", "--quiet"], ["add", "."],
                        ["-c", "user.name=ci", "-c", "user.email=ci@example.org",
                         "commit", "--quiet", "-m", "fixture"]):
            subprocess.run(["git", "-C", tree, *command], check=True)
        release = json.loads(subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "targets",
                                                                            "records.py")],
                                            capture_output=True, text=True,
                                            check=True).stdout)["this"]
        # A build with its record and a Wine prefix, whose drive z: is a
        # link out of the clone (to /, in a real prefix).
        outside = os.path.join(tree, "outside")
        os.mkdir(outside)
        open(os.path.join(outside, "kept"), "w", encoding="ascii").close()
        build = ("test -f .ci/leg && mkdir -p build-w/tests/wineprefix-m/dosdevices && "
                 f"ln -s {outside} build-w/tests/wineprefix-m/dosdevices/z: && "
                 "mkdir build-w/tests/wineprefix && touch build-w/junit.xml && exit ")
        for status in (0, 3):
            with self.subTest(status=status):
                folder = os.path.join(tree, "legs", f"leg{status}")
                done = subprocess.run(["bash", os.path.join(tree, ".ci", "leg"), folder, release,
                                       "sh", "-c", f"{build}{status}"],
                                      capture_output=True, text=True, check=False)
                self.assertEqual(done.returncode, status, done.stderr)
                clone = os.path.join(folder, "zgadywanka")
                self.assertEqual(os.path.isdir(clone), status != 0)
                if status:
                    # Kept: the record; not kept: what any run makes again.
                    self.assertTrue(os.path.isfile(os.path.join(clone, "build-w", "junit.xml")))
                    self.assertEqual(os.listdir(os.path.join(clone, "build-w", "tests")), [])
                    self.assertTrue(os.path.isfile(os.path.join(outside, "kept")))


if __name__ == "__main__":
    unittest.main()
