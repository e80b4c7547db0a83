"""The one reader of SHA256SUMS (web/sha256sums.py), which the page's maker
imports and scripts run.

It reads back what sha256sum writes, in text and in binary mode, for names
with spaces, a backslash, a CR or a new line (which sha256sum escapes); it
refuses, naming the file, the line's number and the line, every line that
sha256sum would not write (one space, a short or upper-case sum, the tagged
form, a blank line, a line left with a CR by a Windows editor, an unknown
escape) and a name listed twice. As a command it prints "SUM NAME" lines or
JSON, and stops with status 1 and that error.
"""

import hashlib
import json
import os
import subprocess
import sys
import tempfile
import unittest

from player import SOURCE, tool

sys.path.insert(0, os.path.join(SOURCE, "web"))
import sha256sums  # noqa: E402 pylint: disable=wrong-import-position

READER = os.path.join(SOURCE, "web", "sha256sums.py")
SUM = hashlib.sha256(b"").hexdigest()


class Reader(unittest.TestCase):

    def test_what_sha256sum_writes(self):
        names = ["zgadywanka-1.8.0.tar.gz", "a b  c", " leading", "back\\slash",
                 "new\nline", "carriage\rreturn", "zażółć"]
        with tempfile.TemporaryDirectory() as tmp:
            for number, name in enumerate(names):
                with open(os.path.join(tmp, name), "wb") as f:
                    f.write(b"x" * number)
            expected = {name: hashlib.sha256(b"x" * number).hexdigest()
                        for number, name in enumerate(names)}
            for mode in ("--text", "--binary"):
                with self.subTest(mode):
                    written = subprocess.run([tool("sha256sum"), mode, "--", *names], cwd=tmp,
                                             capture_output=True, text=True, check=True).stdout
                    self.assertEqual(sha256sums.parse(written), expected)

    def test_lines_that_sha256sum_does_not_write(self):
        for why, text, number in [
                ("one space", f"{SUM} zgadywanka.zip\n", 1),
                ("a short sum", f"{SUM[1:]}  zgadywanka.zip\n", 1),
                ("an upper-case sum", f"{SUM.upper()}  zgadywanka.zip\n", 1),
                ("no name", f"{SUM}  \n", 1),
                ("the tagged form", f"SHA256 (zgadywanka.zip) = {SUM}\n", 1),
                ("a blank line", f"{SUM}  a\n\n{SUM}  b\n", 2),
                ("a Windows line end", f"{SUM}  a\n{SUM}  b\r\n", 2),
                ("an unknown escape", f"\\{SUM}  a\\tb\n", 1),
                ("a lone backslash", f"\\{SUM}  a\\\n", 1),
                ("a name twice", f"{SUM}  a\n{SUM} *a\n", 2)]:
            with self.subTest(why), self.assertRaisesRegex(
                    sha256sums.BadLine, f"^release/SHA256SUMS:{number} "):
                sha256sums.parse(text, "release/SHA256SUMS")

    def test_the_command(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "SHA256SUMS")
            with open(path, "w", encoding="utf-8") as f:
                f.write(f"{SUM}  zgadywanka-1.8.0.tar.gz\n{SUM[::-1]} *a b\n")

            def run(*args):
                return subprocess.run([sys.executable, READER, *args, path],
                                      capture_output=True, text=True, check=False)

            self.assertEqual(run().stdout, f"{SUM} zgadywanka-1.8.0.tar.gz\n{SUM[::-1]} a b\n")
            self.assertEqual(json.loads(run("--json").stdout),
                             {"zgadywanka-1.8.0.tar.gz": SUM, "a b": SUM[::-1]})
            with open(path, "a", encoding="utf-8") as f:
                f.write("the end\n")
            done = run()
            self.assertEqual((done.returncode, done.stdout), (1, ""))
            self.assertEqual(done.stderr, f"sha256sums.py: {path}:3 is not a line of sha256sum "
                                          "(a SHA-256, then two spaces or \" *\", then a name): "
                                          "'the end'\n")


if __name__ == "__main__":
    unittest.main()
