""".ci/cross hands .ci/debian, for each foreign architecture a target ships
a .deb for on the release it is given, and no other, the output folder or the folder of packages it was given as the caller
meant it: from the caller's folder, not the repository's. Played on a copy
of the script beside a stand-in .ci/debian that notes what it was given.
Guards a relative folder that named another folder once the script had
changed to the repository's root."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from player import SOURCE, needs

needs("ZGADYWANKA_BUILD_DIR", tools=("dpkg", "python3", "jq"))

# The stand-in: notes its arguments, one to a line, in a file named for
# the architecture it was given.
DEBIAN = """#!/bin/sh
printf '%s\\n' "$@" >"$NOTES/$2"
"""


def foreign(release):
    """The Debian architectures the targets ship a .deb for on `release`, but
    this machine's."""
    with open(os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "targets.json"),
              encoding="utf-8") as f:
        targets = json.load(f)["targets"]
    native = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                            check=True).stdout.strip()
    return sorted({target["debian"] for target in targets
                   if target["deb"] and release in target["releases"]} - {native})


class Cross(unittest.TestCase):

    def test_folders_from_the_callers_folder(self):
        hosts = foreign("bookworm")
        self.assertTrue(hosts, "no target has a foreign Debian architecture")
        with tempfile.TemporaryDirectory() as tmp:
            tree = os.path.join(tmp, "tree")
            for path in (".ci/cross", ".ci/lib/facts.sh", "CMakePresets.json"):
                os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
                shutil.copy(os.path.join(SOURCE, path), os.path.join(tree, path))
            shutil.copytree(os.path.join(SOURCE, "targets"), os.path.join(tree, "targets"))
            with open(os.path.join(tree, ".ci", "debian"), "w") as f:
                f.write(DEBIAN)
            caller, notes = os.path.join(tmp, "caller"), os.path.join(tmp, "notes")
            os.makedirs(os.path.join(caller, "out"))
            os.mkdir(notes)
            out = os.path.join(caller, "out")
            for given, expected in [(["out"], ["bookworm", out]),
                                    (["--installs", "out"],
                                     ["bookworm", "--installs", f"{out}/zgadywanka_*.dsc"])]:
                with self.subTest(given=given):
                    done = subprocess.run(["bash", os.path.join(tree, ".ci", "cross"), "bookworm",
                                           *given], cwd=caller, env=dict(os.environ, NOTES=notes),
                                          capture_output=True, text=True, check=False)
                    self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                    self.assertEqual(sorted(os.listdir(notes)), hosts)
                    for host in hosts:
                        with open(os.path.join(notes, host)) as f:
                            noted = f.read().splitlines()
                        self.assertEqual(noted[:2], ["--host", host])
                        self.assertEqual(noted[2:2 + len(expected)], expected)


if __name__ == "__main__":
    unittest.main()
