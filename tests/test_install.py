"""Installing the game, and the Linux packages: what a player or a distribution gets."""

import gzip
import os
import subprocess
import tarfile
import tempfile
import unittest

from player import END, prompt, run, tool, transcript

BUILD = os.environ.get("ZGADYWANKA_BUILD_DIR", "")
VERSION = os.environ.get("ZGADYWANKA_VERSION", "")


def output(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def files_under(tree):
    """Every file below `tree`, by its path relative to it, sorted."""
    return sorted(os.path.relpath(os.path.join(folder, name), tree)
                  for folder, _, names in os.walk(tree) for name in names)


class Checks(unittest.TestCase):
    """What every installed game must be, wherever it was put."""

    def assert_stripped_game_that_plays(self, game):
        self.assertTrue(os.access(game, os.X_OK))
        sections = output(tool("readelf"), "-S", "-W", game)
        self.assertFalse(".symtab" in sections, f"{game} is not stripped")
        self.assertEqual(run([game], b""), (transcript([prompt(1), END]), b"", 1))

    def assert_manual_page(self, page):
        """A page groff reads without a warning, naming this version."""
        with open(page, "rb") as f:
            text = f.read()
        if page.endswith(".gz"):
            text = gzip.decompress(text)
        lint = subprocess.run([tool("groff"), "-man", "-ww", "-z"], input=text,
                              capture_output=True, check=False)
        self.assertEqual((lint.returncode, lint.stderr), (0, b""))
        self.assertIn(f'"zgadywanka {VERSION}"'.encode(), text.splitlines()[0])


class Install(Checks):

    def test_install_puts_game_page_and_papers_in_place(self):
        with tempfile.TemporaryDirectory() as root:
            subprocess.run([os.environ["CMAKE_COMMAND"], "--install", BUILD, "--prefix", "/usr",
                            "--strip"], env=dict(os.environ, DESTDIR=root), capture_output=True,
                           check=True)
            self.assertEqual(files_under(root),
                             ["usr/bin/zgadywanka", "usr/share/doc/zgadywanka/LICENSE",
                              "usr/share/doc/zgadywanka/NEWS", "usr/share/man/man6/zgadywanka.6"])
            self.assert_stripped_game_that_plays(os.path.join(root, "usr/bin/zgadywanka"))
            self.assert_manual_page(os.path.join(root, "usr/share/man/man6/zgadywanka.6"))


class Packages(Checks):
    """The .tar.gz keeps the plain layout; the .deb is laid out as Debian lays out a game."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        subprocess.run([os.environ["CPACK_COMMAND"], "-B", cls.tmp.name, "--config",
                        os.path.join(BUILD, "CPackConfig.cmake")], capture_output=True, check=True)
        files = os.listdir(cls.tmp.name)
        [cls.tgz] = [os.path.join(cls.tmp.name, f) for f in files if f.endswith(".tar.gz")]
        [cls.deb] = [os.path.join(cls.tmp.name, f) for f in files if f.endswith(".deb")]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def unpacked(self, name):
        path = os.path.join(self.tmp.name, name)
        if not os.path.isdir(path):
            if name == "deb":
                subprocess.run([tool("dpkg-deb"), "-x", self.deb, path], check=True)
            else:
                with tarfile.open(self.tgz) as archive:
                    archive.extractall(path)
                [top] = os.listdir(path)
                path = os.path.join(path, top)
        return path

    def test_tarball(self):
        tree = self.unpacked("tgz")
        self.assertEqual(files_under(tree),
                         ["bin/zgadywanka", "share/doc/zgadywanka/LICENSE",
                          "share/doc/zgadywanka/NEWS", "share/man/man6/zgadywanka.6"])
        self.assert_stripped_game_that_plays(os.path.join(tree, "bin/zgadywanka"))

    def test_deb_layout(self):
        tree = self.unpacked("deb")
        self.assertEqual(files_under(tree),
                         ["usr/games/zgadywanka", "usr/share/doc/zgadywanka/NEWS",
                          "usr/share/doc/zgadywanka/changelog.gz",
                          "usr/share/doc/zgadywanka/copyright",
                          "usr/share/man/man6/zgadywanka.6.gz"])
        self.assert_stripped_game_that_plays(os.path.join(tree, "usr/games/zgadywanka"))
        self.assert_manual_page(os.path.join(tree, "usr/share/man/man6/zgadywanka.6.gz"))
        doc = os.path.join(tree, "usr/share/doc/zgadywanka")
        with open(os.path.join(doc, "copyright")) as f:
            copyright_file = f.read()
        self.assertIn("License: Expat\n Permission is hereby granted", copyright_file)
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith(f"zgadywanka ({VERSION}) "))

    def test_deb_fields(self):
        fields = output(tool("dpkg-deb"), "--field", self.deb)
        self.assertIn(f"Version: {VERSION}\n", fields)
        self.assertIn("Section: games\n", fields)
        self.assertRegex(fields, r"Maintainer: .+ <[^ ]+@[^ ]+>\n")
        self.assertRegex(fields, r"Description: .+\n .+")  # with an extended description

    def test_lintian_finds_nothing_but_information(self):
        done = subprocess.run([tool("lintian"), "--info", "--display-info", "--tag-display-limit",
                               "0", self.deb], capture_output=True, text=True, check=False)
        tags = done.stdout.splitlines()
        print("\n".join(["lintian:"] + tags))
        self.assertEqual([t for t in tags if not t.startswith(("I:", "N:"))
                          or "hardening" in t], [])


if __name__ == "__main__":
    unittest.main()
