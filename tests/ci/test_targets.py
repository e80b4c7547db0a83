"""Each target is one file, targets/PRESET.json, that CMakePresets.json
includes: its configure, build, test, package and workflow presets, each
named for the file, the workflow running all four steps, and nothing of
another target's; the file every target builds on holds hidden presets
only. Guards a target's file that is not included (its downloads would
silently drop out of CI and the release), and a target whose presets stand
in another file, so that dropping its file would leave half of it behind.
The records have one reader, targets/records.py: what CI's scripts query is
the JSON the build wrote, and a record that cannot be read stops them with
its file's name."""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from player import SOURCE, needs

needs("ZGADYWANKA_BUILD_DIR")

READER = "targets/records.py"
KINDS = ("configurePresets", "buildPresets", "testPresets", "packagePresets", "workflowPresets")
STEPS = ["configure", "build", "test", "package"]


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class Targets(unittest.TestCase):

    def test_each_target_is_one_file_that_is_included(self):
        presets = load(os.path.join(SOURCE, "CMakePresets.json"))
        files = sorted(os.path.relpath(path, SOURCE)
                       for path in glob.glob(os.path.join(SOURCE, "targets", "*.json")))
        self.assertEqual(sorted(presets["include"]), files)
        names = {}
        for path in files:
            for kind in KINDS:
                for preset in load(os.path.join(SOURCE, path)).get(kind, []):
                    names.setdefault(preset["name"], set()).add(path)
        for path in files:
            target = os.path.basename(path).removesuffix(".json")
            found = load(os.path.join(SOURCE, path))
            with self.subTest(path):
                if target not in names:  # what the targets build on
                    self.assertTrue(all(preset.get("hidden") for kind in KINDS
                                        for preset in found.get(kind, [])))
                    continue
                for kind in KINDS:
                    self.assertEqual([preset["name"] for preset in found[kind]], [target], kind)
                self.assertEqual(names[target], {path}, "the target's presets stand elsewhere too")
                [workflow] = found["workflowPresets"]
                self.assertEqual([(step["type"], step["name"]) for step in workflow["steps"]],
                                 [(step, target) for step in STEPS])
        for kind in KINDS:
            for preset in presets.get(kind, []):
                self.assertNotIn(preset["name"], names, f"{kind} of CMakePresets.json")

    def test_scripts_read_what_the_build_wrote(self):
        printed = subprocess.run([sys.executable, os.path.join(SOURCE, READER)],
                                 capture_output=True, text=True, check=True).stdout
        self.assertEqual(json.loads(printed),
                         load(os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "targets.json")))

    def test_a_record_that_cannot_be_read_stops_them_and_is_named(self):
        with tempfile.TemporaryDirectory() as tmp:
            for path in ("CMakePresets.json", ".ci/lib/facts.sh"):
                os.makedirs(os.path.dirname(os.path.join(tmp, path)), exist_ok=True)
                shutil.copy(os.path.join(SOURCE, path), os.path.join(tmp, path))
            shutil.copytree(os.path.join(SOURCE, "targets"), os.path.join(tmp, "targets"))
            broken = os.path.join(tmp, "targets", "web.json")
            with open(broken, "r+", encoding="utf-8") as f:
                f.truncate(len(f.read()) // 2)
            # As CI's scripts source it.
            script = 'set -euo pipefail; source "$1/.ci/lib/facts.sh"; echo read'
            done = subprocess.run(["bash", "-c", script, "-", tmp], capture_output=True, text=True,
                                  check=False)
            self.assertNotIn("read", done.stdout)
            self.assertIn(broken, " ".join(done.stderr.split()))


if __name__ == "__main__":
    unittest.main()
