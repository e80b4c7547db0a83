"""Installing the game, by cmake --install or from its .tar.gz: what a player gets.

The layout (the icon in every size drawn in icons/), a stripped program that
plays, and a manual page that groff reads without a warning and that names
this version."""

import os
import subprocess
import tarfile
import tempfile
import unittest

from player import EMULATOR, END, icon_sizes, needs, package, prompt, run, staged, tool, transcript

needs("ZGADYWANKA", "ZGADYWANKA_BUILD_DIR", "ZGADYWANKA_VERSION", "ZGADYWANKA_BINDIR",
      "ZGADYWANKA_ID", "CMAKE_COMMAND", "CPACK_COMMAND", tools=("readelf", "groff"))
VERSION = os.environ["ZGADYWANKA_VERSION"]
BINDIR = os.environ["ZGADYWANKA_BINDIR"]  # where the program installs, below the prefix
ID = os.environ["ZGADYWANKA_ID"]


def layout():
    """Every file an install puts below its prefix, sorted: the icon in each
    size drawn in icons/ among them, and, for a program that holds the C and
    C++ libraries (the archives', which are not installed), their notices and
    the players' guide in plain text."""
    return sorted([f"{BINDIR}/zgadywanka", "share/doc/zgadywanka/LICENSE",
                   "share/doc/zgadywanka/NEWS", "share/man/man6/zgadywanka.6",
                   f"share/applications/{ID}.desktop", f"share/metainfo/{ID}.metainfo.xml",
                   f"share/icons/hicolor/scalable/apps/{ID}.svg"]
                  + [f"share/icons/hicolor/{n}x{n}/apps/{ID}.png" for n in icon_sizes()]
                  + (["share/doc/zgadywanka/INSTRUKCJA.txt", "share/doc/zgadywanka/NOTICES"]
                     if os.environ.get("ZGADYWANKA_STATIC") else []))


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
        self.assertEqual(run([*EMULATOR, game], b""), (transcript([prompt(1), END]), b"", 1))

    def assert_manual_page(self, page):
        """A page groff reads without a warning, its Polish letters through
        preconv, as man does, naming this version."""
        with open(page, "rb") as f:
            text = f.read()
        lint = subprocess.run([tool("groff"), "-k", "-Tutf8", "-man", "-ww", "-z"], input=text,
                              capture_output=True, check=False)
        self.assertEqual((lint.returncode, lint.stderr), (0, b""))
        [title] = [line for line in text.splitlines() if line.startswith(b".TH ")]
        self.assertIn(f'"zgadywanka {VERSION}"'.encode(), title)


class Install(Checks):

    def test_install_puts_game_page_and_papers_in_place(self):
        with tempfile.TemporaryDirectory() as root:
            usr = staged(root, "--strip")
            self.assertEqual(files_under(root), ["usr/" + path for path in layout()])
            self.assert_stripped_game_that_plays(os.path.join(usr, BINDIR, "zgadywanka"))
            self.assert_manual_page(os.path.join(usr, "share/man/man6/zgadywanka.6"))


class Archive(Checks):
    """The .tar.gz keeps the layout of the install."""

    def test_tarball(self):
        with tempfile.TemporaryDirectory() as tmp:
            with tarfile.open(package(".tar.gz", tmp)) as archive:
                archive.extractall(os.path.join(tmp, "tgz"))
            [tree] = [os.path.join(tmp, "tgz", top) for top in os.listdir(os.path.join(tmp, "tgz"))]
            self.assertEqual(files_under(tree), layout())
            self.assert_stripped_game_that_plays(os.path.join(tree, BINDIR, "zgadywanka"))
            if os.environ.get("ZGADYWANKA_STATIC"):
                self.assert_guide(os.path.join(tree, "share/doc/zgadywanka/INSTRUKCJA.txt"))

    def assert_guide(self, path):
        """The manual page as man shows it, saying where this archive keeps its papers."""
        with open(path, encoding="utf-8") as f:
            guide = f.read()
        self.assertTrue(guide.startswith("ZGADYWANKA(6)"), guide[:40])
        self.assertIn("W folderze archiwum, w share/doc/zgadywanka, leżą: ta instrukcja "
                      "(INSTRUKCJA.txt)", " ".join(guide.split()))


if __name__ == "__main__":
    unittest.main()
