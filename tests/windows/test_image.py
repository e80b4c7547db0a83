"""The cross-built Windows program as shipped: its image and its package."""

import os
import sys
import tempfile
import unittest
import zipfile

from player import GAME, SETUP, needs, package

needs("ZGADYWANKA", "ZGADYWANKA_BITS", "ZGADYWANKA_BUILD_DIR", "CPACK_COMMAND")
try:
    import pefile
except ImportError:
    raise SystemExit(f"Python's pefile is not installed for {sys.executable}: {SETUP}") from None

# DLLs every Windows has; anything else (a compiler's runtime) must not be needed.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "user32.dll", "advapi32.dll"}


class Image(unittest.TestCase):
    """A console program that runs when copied alone onto Windows, and its package."""

    def test_console_program_needing_only_system_dlls(self):
        image = pefile.PE(GAME)
        machine = {"4": "IMAGE_FILE_MACHINE_I386", "8": "IMAGE_FILE_MACHINE_AMD64"}
        self.assertEqual(pefile.MACHINE_TYPE[image.FILE_HEADER.Machine],
                         machine[os.environ["ZGADYWANKA_BITS"]])
        self.assertEqual(pefile.SUBSYSTEM_TYPE[image.OPTIONAL_HEADER.Subsystem],
                         "IMAGE_SUBSYSTEM_WINDOWS_CUI")
        # The raw header field, in seconds since 1970: no time zone comes into it.
        self.assertEqual(image.FILE_HEADER.TimeDateStamp, 0,
                         "a link time in the header makes every build differ")
        dlls = {entry.dll.decode().lower() for entry in image.DIRECTORY_ENTRY_IMPORT}
        self.assertTrue(dlls)
        self.assertLessEqual({d for d in dlls if not d.startswith("api-ms-win-")}, SYSTEM_DLLS)

    def test_zip_holds_stripped_program_licence_and_news(self):
        with tempfile.TemporaryDirectory() as tmp:
            with zipfile.ZipFile(package(".zip", tmp)) as archive:
                names = {name.split("/", 1)[1]: name for name in archive.namelist()}
                self.assertEqual(set(names), {"zgadywanka.exe", "LICENSE.txt", "NEWS.txt"})
                self.assertIn(b"MIT License", archive.read(names["LICENSE.txt"]))
                program = pefile.PE(archive.extract(names["zgadywanka.exe"], tmp))
            self.assertEqual(program.FILE_HEADER.NumberOfSymbols, 0, "not stripped")


if __name__ == "__main__":
    unittest.main()
