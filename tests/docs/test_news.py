"""NEWS, read by its one reader (cmake/scripts/print-news.cmake), as the
build, the home page and the release read it.

On fixtures: the newest entry's notes are the entry whole, its heading
first, without the blank lines before the next; its players' items are
those under "Dla graczy:", one a line, Polish letters, ";" and "[" kept,
and none of those under "For contributors:"; an entry without players'
items has none; a line at the margin that is no version's heading stops
the reader. Guards a page that showed contributors' news to players, and
CMake's lists, which split text at ";" and keep it whole inside "[".
"""

import os
import subprocess
import tempfile
import unittest

from player import SOURCE, needs

needs("CMAKE_COMMAND")

NEWS = """zgadywanka 1.2.0 (unreleased)

  Dla graczy:

  * Pierwsza zmiana; gra pyta [grzecznie]
    o liczbę.
  * Druga zmiana.

  For contributors:

  * A change for contributors; not for players.

zgadywanka 1.1.0 (2026-01-01 10:00 UTC)

  * An older entry.
"""


class News(unittest.TestCase):

    def read(self, news, field):
        """What the reader gives of `news` (text): its status, the part, its errors."""
        with tempfile.TemporaryDirectory() as tmp:
            path, out = os.path.join(tmp, "NEWS"), os.path.join(tmp, "out")
            with open(path, "w", encoding="utf-8") as f:
                f.write(news)
            done = subprocess.run([os.environ["CMAKE_COMMAND"], f"-DFIELD={field}",
                                   f"-DNEWS={path}", f"-DOUT={out}", "-P",
                                   os.path.join(SOURCE, "cmake", "scripts", "print-news.cmake")],
                                  capture_output=True, text=True, check=False)
            part = ""
            if os.path.exists(out):
                with open(out, encoding="utf-8") as f:
                    part = f.read()
            return done.returncode, part or done.stdout, done.stderr

    def test_parts_of_the_newest_entry(self):
        entry = NEWS[:NEWS.index("zgadywanka 1.1.0")].rstrip("\n") + "\n"
        older = "zgadywanka 1.1.0 (2026-01-01 10:00 UTC)\n\n  * An older entry.\n"
        for name, news, field, expected in [
                ("notes", NEWS, "notes", entry),
                ("players", NEWS, "players",
                 "Pierwsza zmiana; gra pyta [grzecznie] o liczbę.\nDruga zmiana.\n"),
                ("no players' items", older, "players", ""),
                ("version", NEWS, "version", "1.2.0\n")]:
            with self.subTest(name):
                self.assertEqual(self.read(news, field)[:2], (0, expected))

    def test_a_line_at_the_margin_that_is_no_heading_stops_it(self):
        status, _, errors = self.read(NEWS.replace("  * Druga", "* Druga"), "players")
        self.assertNotEqual(status, 0)
        self.assertIn("not a version's heading", errors)


if __name__ == "__main__":
    unittest.main()
