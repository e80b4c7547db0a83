"""The cross-built Windows program as shipped: its image and its package."""

import os
import subprocess
import tempfile
import unittest
import zipfile

from player import GAME, needs, package, tool

needs("ZGADYWANKA", "ZGADYWANKA_BITS", "ZGADYWANKA_BUILD_DIR", "CPACK_COMMAND")

# DLLs every Windows has; anything else (a compiler's runtime) must not be needed.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "user32.dll", "advapi32.dll"}


def objdump(*args):
    return subprocess.run([os.environ.get("OBJDUMP") or tool("objdump"), *args],
                          capture_output=True, text=True, check=True).stdout


class Image(unittest.TestCase):
    """A console program that runs when copied alone onto Windows, and its package."""

    def test_console_program_needing_only_system_dlls(self):
        bits = os.environ["ZGADYWANKA_BITS"]
        dump = objdump("-p", GAME)
        self.assertIn("file format " + {"4": "pei-i386", "8": "pei-x86-64"}[bits], dump)
        self.assertRegex(dump, r"Subsystem\s+00000003\s+\(Windows CUI\)")
        self.assertRegex(dump, r"Time/Date\s+Thu Jan  1 00:00:00 1970",
                         "a link time in the header makes every build differ")
        dlls = {line.split(":", 1)[1].strip().lower()
                for line in dump.splitlines() if "DLL Name:" in line}
        self.assertTrue(dlls)
        self.assertLessEqual({d for d in dlls if not d.startswith("api-ms-win-")}, SYSTEM_DLLS)

    def test_zip_holds_stripped_program_licence_and_news(self):
        with tempfile.TemporaryDirectory() as tmp:
            with zipfile.ZipFile(package(".zip", tmp)) as archive:
                names = {name.split("/", 1)[1]: name for name in archive.namelist()}
                self.assertEqual(set(names), {"zgadywanka.exe", "LICENSE.txt", "NEWS.txt"})
                self.assertIn(b"MIT License", archive.read(names["LICENSE.txt"]))
                program = archive.extract(names["zgadywanka.exe"], tmp)
            self.assertIn("no symbols", objdump("-t", program))


if __name__ == "__main__":
    unittest.main()
