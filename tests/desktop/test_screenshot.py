"""desktop/screenshot.sh, which makes the committed screenshot, cleans up
after itself however it fails: when the game fails before any window is
opened, and when its X server and terminal (stand-ins here, which end at
once) are gone before the photograph. Each time its temporary folder is
removed. Guards the clean-up stopping at a `kill` that found nothing left to
stop, which left the folder behind. The script runs from a copy of its
folder, so that the committed screenshot is never written. Added with
ZGADYWANKA_DESKTOP_TESTS."""

import os
import shutil
import subprocess
import tempfile
import unittest

from player import SOURCE, tool

# Stand-ins for what the script starts: an X server that names its display
# on descriptor 3 and ends, a terminal that ends at once, a window search
# that finds nothing.
GONE = {
    "Xvfb": "echo 99 >&3\n",
    "xterm": "exit 0\n",
    "xdotool": "exit 1\n",
}


class Screenshot(unittest.TestCase):

    def test_cleans_up_when_it_fails(self):
        for case, game, stand_ins in [("the game fails", "false", {}),
                                      ("the windows are gone", "true", GONE)]:
            with self.subTest(case), tempfile.TemporaryDirectory() as tmp:
                os.mkdir(os.path.join(tmp, "desktop"))
                script = os.path.join(tmp, "desktop", "screenshot.sh")
                shutil.copy(os.path.join(SOURCE, "desktop", "screenshot.sh"), script)
                os.mkdir(os.path.join(tmp, "tests"))
                for helper in ("faketime.py", "player.py"):
                    shutil.copy(os.path.join(SOURCE, "tests", helper), os.path.join(tmp, "tests"))
                scratch, stand_in_bin = os.path.join(tmp, "scratch"), os.path.join(tmp, "bin")
                os.mkdir(scratch)
                os.mkdir(stand_in_bin)
                for name, body in stand_ins.items():
                    with open(os.path.join(stand_in_bin, name), "w") as f:
                        f.write("#!/bin/sh\n" + body)
                    os.chmod(os.path.join(stand_in_bin, name), 0o755)
                env = dict(os.environ, TMPDIR=scratch,
                           PATH=stand_in_bin + os.pathsep + os.environ["PATH"])
                done = subprocess.run(["bash", script, tool(game)], capture_output=True,
                                      text=True, env=env, timeout=60, check=False)
                self.assertNotEqual(done.returncode, 0, done.stderr)
                self.assertEqual(os.listdir(scratch), [], done.stderr)
                self.assertFalse(os.path.exists(os.path.join(tmp, "desktop", "screenshot.png")))


if __name__ == "__main__":
    unittest.main()
