"""A red CI run's last screen names what failed: for each leg that failed
(and only it, not the legs around it), its command, its Debian release, its
workflow preset, the tests that failed with the first lines of each failure,
where its output and CTest's log are kept, and the command that runs it
again, on this release and on the other. A passing run keeps nothing.
Lanes side by side show their lines as they come, each marked with its
lane; two lanes failing are both reported.

Played on a fixture: a script that sources .ci/lib/timed.sh and runs, in
two lanes, a CMake workflow whose one test fails and a command that fails.
Guards a failure that only said `failed bash .ci/contributor`, and logs that
were deleted with the clone."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from player import SOURCE, needs

needs(tools=("cmake", "ctest"))

PRESETS = """{
  "version": 6,
  "configurePresets": [{"name": "x", "binaryDir": "${sourceDir}/build-x"}],
  "buildPresets": [{"name": "x", "configurePreset": "x"}],
  "testPresets": [{"name": "x", "configurePreset": "x"}],
  "workflowPresets": [{"name": "x", "steps": [
    {"type": "configure", "name": "x"}, {"type": "build", "name": "x"},
    {"type": "test", "name": "x"}]}]
}
"""
CMAKE = """cmake_minimum_required(VERSION 3.25)
project(fixture NONE)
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
SCRIPT = """set -euo pipefail
source "$1/.ci/lib/timed.sh"
trap 'leg_times $? fixture' EXIT
echo "kept in $ZGADYWANKA_CI_KEPT"
one() { leg cmake --workflow --preset x; }
two() { leg bash -c "echo two failing; exit ${TWO:-3}"; }
leg "${@:2}"
"""


class Kept(unittest.TestCase):

    def run_fixture(self, *command, **env):
        tree = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tree)
        for name, text in [("CMakePresets.json", PRESETS), ("CMakeLists.txt", CMAKE),
                           ("test_fails.py", TEST), ("fixture.sh", SCRIPT)]:
            with open(os.path.join(tree, name), "w", encoding="utf-8") as f:
                f.write(text)
        clean = {k: v for k, v in os.environ.items() if not k.startswith("ZGADYWANKA_")}
        done = subprocess.run(["bash", "fixture.sh", SOURCE, *command], cwd=tree,
                              env=dict(clean, **env), capture_output=True, text=True,
                              check=False)
        kept = re.search(r"^kept in (\S+)$", done.stdout, re.MULTILINE).group(1)
        self.addCleanup(shutil.rmtree, kept, ignore_errors=True)
        return done, kept

    def test_a_failed_run_names_each_failed_leg(self):
        done, kept = self.run_fixture("side_by_side", "lanes", "one", "two",
                                      ZGADYWANKA_LEG_PLACE="bash .ci/leg bookworm")
        out = done.stdout
        self.assertEqual(done.returncode, 3, out + done.stderr)
        self.assertRegex(out, r"(?m)^lanes, one: .*fixture\.fails", "a lane's line, marked")
        self.assertRegex(out, r"(?m)^lanes, two: two failing$")
        report = out[out.index(f"What failed, kept in {kept}:"):]
        self.assertEqual(sorted(re.findall(r"(?m)^FAILED: (.*)$", report)),
                         ['bash -c echo\\ two\\ failing\\;\\ exit\\ 3', "cmake --workflow --preset x"])
        workflow, = (part for part in report.split("FAILED: ") if part.startswith("cmake"))
        other, = (part for part in report.split("FAILED: ") if part.startswith("bash"))
        for expected in (r"\n  on Debian \S+ \(\w+\), exit status \d+\n",
                         r"\n  workflow preset: x\n",
                         r"\n  tests that failed in the build folder build-x:\n    fixture\.fails\n"
                         r"      FAIL: test_sum \(test_fails\.Fails\.test_sum\)\n"
                         r"        AssertionError: 2 != 3 : arithmetic\n",
                         r"\n    bash \.ci/leg bookworm cmake --workflow --preset x\n"
                         r"  on trixie:\n    bash \.ci/leg trixie cmake --workflow --preset x\n"):
            self.assertRegex(workflow, expected)
        self.assertNotIn("fixture.passes", workflow)
        self.assertRegex(other, r"the last lines of its output:\n    two failing\n")
        for name in re.findall(r"(?:its whole output|CTest's log): (\S+)", report):
            self.assertTrue(name.startswith(kept + "/") and os.path.isfile(name), name)
        self.assertEqual(len(re.findall(r"(?:its whole output|CTest's log): ", report)), 3)

    def test_a_passing_run_keeps_nothing(self):
        done, kept = self.run_fixture("side_by_side", "lanes", "two", TWO="0")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotIn("FAILED", done.stdout)
        self.assertFalse(os.path.exists(kept), kept)


if __name__ == "__main__":
    unittest.main()
