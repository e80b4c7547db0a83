"""Installing the game, its manual page, and the Linux packages."""

import os
import subprocess
import tarfile
import tempfile
import unittest

from player import END, prompt, run, tool, transcript

BUILD = os.environ.get("ZGADYWANKA_BUILD_DIR", "")


class Install(unittest.TestCase):

    def test_install_puts_game_and_manual_page_in_place(self):
        with tempfile.TemporaryDirectory() as root:
            subprocess.run([os.environ["CMAKE_COMMAND"], "--install", BUILD, "--prefix", "/usr"],
                           env=dict(os.environ, DESTDIR=root), capture_output=True, check=True)
            game = os.path.join(root, "usr/bin/zgadywanka")
            page = os.path.join(root, "usr/share/man/man6/zgadywanka.6")
            self.assertTrue(os.access(game, os.X_OK))
            self.assertEqual(run([game], b""), (transcript([prompt(1), END]), b"", 1))
            lint = subprocess.run([tool("groff"), "-man", "-ww", "-z", page],
                                  capture_output=True, text=True, check=False)
            self.assertEqual((lint.returncode, lint.stderr), (0, ""))

    def test_packages_hold_game_and_manual_page(self):
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([os.environ["CPACK_COMMAND"], "-B", tmp, "--config",
                            os.path.join(BUILD, "CPackConfig.cmake")],
                           capture_output=True, check=True)
            files = os.listdir(tmp)
            [tgz] = [f for f in files if f.endswith(".tar.gz")]
            [deb] = [f for f in files if f.endswith(".deb")]
            with tarfile.open(os.path.join(tmp, tgz)) as archive:
                in_tgz = {name.split("/", 1)[1] for name in archive.getnames() if "/" in name}
            listing = subprocess.run([tool("dpkg-deb"), "--contents", os.path.join(tmp, deb)],
                                     capture_output=True, text=True, check=True).stdout
        for wanted in ["bin/zgadywanka", "share/man/man6/zgadywanka.6"]:
            with self.subTest(wanted):
                self.assertIn(wanted, in_tgz)
                self.assertIn("./usr/" + wanted, listing)


if __name__ == "__main__":
    unittest.main()
