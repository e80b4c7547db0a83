"""The static Linux program as its archive ships it, hardened as Debian
hardens its own programs, read with readelf: a static position-independent
executable with read-only relocations, every one bound at start-up; and
the game's own code, in its object file, checks its
stack with a canary. Guards a build that loses one of the flags
cmake/Hardening.cmake and cmake/Static.cmake give it, which the game's
behaviour would not show. (The program is built on musl, which has no
fortified forms of its functions to call.)
(Debian's hardening-check cannot read a static program: it finds no stack
protector, as the C library's own is there either way. .ci/debian runs it on
the Debian packages' programs.)"""

import os
import subprocess
import tempfile
import unittest

from player import archived_program, needs, tool

needs("ZGADYWANKA_BUILD_DIR", "CPACK_COMMAND", "ZGADYWANKA_BINDIR", "ZGADYWANKA_OBJECT",
      tools=("readelf",))


def readelf(option, path):
    return subprocess.run([tool("readelf"), option, "-W", path], capture_output=True, text=True,
                          check=True).stdout


class Hardening(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.program = os.path.join(cls.tmp.name, "zgadywanka")
        archived_program(cls.program)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_shipped_program(self):
        header, segments, dynamic = (readelf(option, self.program) for option in ("-h", "-l", "-d"))
        self.assertNotIn("INTERP", segments)
        self.assertRegex(segments, r"\n  GNU_RELRO ", "read-only relocations")
        self.assertRegex(header, r"\n  Type: +DYN ", "a position-independent executable")
        self.assertRegex(dynamic, r"\(FLAGS\) +BIND_NOW", "immediate binding")
        self.assertRegex(dynamic, r"\(FLAGS_1\) +Flags: NOW PIE", "immediate binding")

    def test_game_code(self):
        symbols = [line.split() for line in readelf("-s", os.environ["ZGADYWANKA_OBJECT"])
                   .splitlines()]
        asked = [fields[7] for fields in symbols if len(fields) == 8 and fields[6] == "UND"]
        self.assertIn("__stack_chk_fail", asked, "stack canaries")


if __name__ == "__main__":
    unittest.main()
