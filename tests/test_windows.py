"""The cross-built Windows program: its image, and (64-bit) real play under Wine."""

import os
import subprocess
import tempfile
import unittest
import zipfile

from player import BAD, COMMAND, END, GAME, SMALL, Player, prompt, run, tool, transcript

CRLF = "\r\n"
# DLLs every Windows has; anything else (a compiler's runtime) must not be needed.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "user32.dll", "advapi32.dll"}


class Image(unittest.TestCase):
    """A console program that runs when copied alone onto Windows, and its package."""

    def test_console_program_needing_only_system_dlls(self):
        bits = os.environ["ZGADYWANKA_BITS"]
        dump = subprocess.run([os.environ.get("OBJDUMP") or tool("objdump"), "-p", GAME],
                              capture_output=True, text=True, check=True).stdout
        self.assertIn("file format " + {"4": "pei-i386", "8": "pei-x86-64"}[bits], dump)
        self.assertRegex(dump, r"Subsystem\s+00000003\s+\(Windows CUI\)")
        dlls = {line.split(":", 1)[1].strip().lower()
                for line in dump.splitlines() if "DLL Name:" in line}
        self.assertTrue(dlls)
        self.assertLessEqual({d for d in dlls if not d.startswith("api-ms-win-")}, SYSTEM_DLLS)

    def test_zip_package_holds_program_and_readme(self):
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([os.environ["CPACK_COMMAND"], "-G", "ZIP", "-B", tmp, "--config",
                            os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "CPackConfig.cmake")],
                           capture_output=True, check=True)
            [package] = [f for f in os.listdir(tmp) if f.endswith(".zip")]
            with zipfile.ZipFile(os.path.join(tmp, package)) as archive:
                names = {name.split("/", 1)[1] for name in archive.namelist()}
        self.assertLessEqual({"zgadywanka.exe", "README.md"}, names)


class Play(unittest.TestCase):
    """The same player and expectations as on Linux, with CR LF line ends."""

    @classmethod
    def setUpClass(cls):
        tool(COMMAND[0])
        # The first start in a new Wine prefix sets the prefix up, which takes
        # a while and reports it on stderr; the tests proper come after it.
        run(COMMAND, b"", timeout=600)

    def test_end_of_input(self):
        self.assertEqual(run(COMMAND, b""), (transcript([prompt(1), END], CRLF), b"", 1))

    def test_bad_text_gets_its_line_and_no_attempt(self):
        self.assertEqual(run(COMMAND, b"abc\r\n+\r\n0\r\n"),
                         (transcript([prompt(1), BAD, BAD, SMALL, prompt(2), END], CRLF), b"", 1))

    def test_bisection_wins_then_the_console_pauses(self):
        player = Player(COMMAND, newline=b"\r\n", timeout=120)
        player.bisect()
        rest, err, status = player.finish()
        # After the win only the command processor's own pause speaks.
        self.assertIn(b"Press any key", rest)
        self.assertEqual((err, status), (b"", 0))


if __name__ == "__main__":
    unittest.main()
