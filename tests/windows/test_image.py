"""The cross-built Windows program as shipped: its image and its package.

Read with pefile: a console program for its processor that imports only
system DLLs, reads the clock as 64 bits (a 32-bit clock ends in January
2038), carries no link time and fits the size budget, with the icon in
all its sizes, a version resource naming this version (with the pre-release
flag on a development build), and the manifest (asInvoker, Windows 7 to 11).
The .zip holds the stripped program, with the same resources, the licence,
NEWS, the notices and the players' guide: the manual page as Notepad shows
it, with Windows line ends, saying what a Windows player meets (Ctrl+Z,
the pause, the notices beside the program). Every .txt in the .zip and in
the .msi (read by msiextract) is UTF-8 with a byte-order mark and CR LF line
ends, as Notepad reads it on any version."""

import glob
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest
import zipfile

from player import GAME, SETUP, icon_sizes, needs, package, tool

needs("ZGADYWANKA", "ZGADYWANKA_BITS", "ZGADYWANKA_BUILD_DIR", "ZGADYWANKA_VERSION", "CPACK_COMMAND",
      tools=("msiextract",))
try:
    import pefile
except ImportError:
    raise SystemExit(f"Python's pefile is not installed for {sys.executable}: {SETUP}") from None

# DLLs every Windows has; anything else (a compiler's runtime) must not be needed.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "user32.dll", "advapi32.dll"}
VERSION = os.environ["ZGADYWANKA_VERSION"]
BUDGET = 64 * 1024  # bytes the shipped program may take, its icon included
# The manifest's Windows versions: 7, 8, 8.1, and 10 and 11.
SUPPORTED_OS = ["35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"]


def resources(image):
    """The program's resources: {type name: {id: bytes}}."""
    found = {}
    for kind in image.DIRECTORY_ENTRY_RESOURCE.entries:
        for entry in kind.directory.entries:
            [language] = entry.directory.entries
            data = language.data.struct
            found.setdefault(pefile.RESOURCE_TYPE.get(kind.struct.Id), {})[entry.struct.Id] = \
                image.get_data(data.OffsetToData, data.Size)
    return found


def version_strings(image):
    """The version resource's strings, as Properties, Details shows them."""
    return {key.decode(): value.decode()
            for info in image.FileInfo[0] if info.Key == b"StringFileInfo"
            for table in info.StringTable for key, value in table.entries.items()}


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
        # The clock that seeds the draw is read as 64 bits: msvcrt's 32-bit
        # time (_time32, exported as time) ends in January 2038.
        clocks = {imported.name.decode() for entry in image.DIRECTORY_ENTRY_IMPORT
                  for imported in entry.imports if imported.name and b"time" in imported.name}
        self.assertEqual(clocks, {"_time64"}, "the clock read through a 32-bit time_t")

    def assert_explorer_details(self, image):
        """What Explorer shows of the program: icon, Details, and the manifest Windows reads."""
        found = resources(image)
        [group] = found["RT_GROUP_ICON"].values()
        # GRPICONDIR: 6 bytes, then 14 bytes an icon, its width first (0 for 256).
        widths = [group[6 + 14 * i] or 256 for i in range(int.from_bytes(group[4:6], "little"))]
        self.assertEqual(widths, icon_sizes())
        self.assertEqual(len(found["RT_ICON"]), len(widths))

        strings = version_strings(image)
        self.assertEqual({key: strings.get(key) for key in ("ProductVersion", "FileVersion",
                                                             "OriginalFilename")},
                         {"ProductVersion": VERSION, "FileVersion": VERSION,
                          "OriginalFilename": "zgadywanka.exe"})
        for key in ("ProductName", "FileDescription", "LegalCopyright"):
            self.assertTrue(strings.get(key), f"no {key}")
        fixed = image.VS_FIXEDFILEINFO[0]
        self.assertEqual(f"{fixed.FileVersionMS >> 16}.{fixed.FileVersionMS & 0xffff}."
                         f"{fixed.FileVersionLS >> 16}", VERSION.split("~")[0])
        # A development build (X.Y.Z~dev) says so to Windows: VS_FF_PRERELEASE.
        self.assertEqual(bool(fixed.FileFlags & fixed.FileFlagsMask & 0x2), "~" in VERSION,
                         "the pre-release flag does not match the version")

        manifest = found["RT_MANIFEST"][1].decode()
        self.assertIn('level="asInvoker"', manifest)
        self.assertEqual(sorted(SUPPORTED_OS), sorted(
            part.split("}")[0] for part in manifest.split('supportedOS Id="{')[1:]))

    def test_icon_version_and_manifest(self):
        self.assert_explorer_details(pefile.PE(GAME))

    def test_zip_holds_stripped_program_guide_licence_news_and_notices(self):
        with tempfile.TemporaryDirectory() as tmp:
            with zipfile.ZipFile(package(".zip", tmp)) as archive:
                names = {name.split("/", 1)[1]: name for name in archive.namelist()}
                self.assertEqual(set(names), {"zgadywanka.exe", "INSTRUKCJA.txt", "LICENSE.txt",
                                              "NEWS.txt", "NOTICES.txt"})
                self.assertIn(b"MIT License", archive.read(names["LICENSE.txt"]))
                guide = archive.read(names["INSTRUKCJA.txt"])
                self.assertTrue(guide.startswith(b"\xef\xbb\xbfZGADYWANKA(6)"), guide[:40])
                self.assertEqual(guide.count(b"\n"), guide.count(b"\r\n"), "a line end not CR LF")
                words = " ".join(guide.decode("utf-8-sig").split())
                for fact in ("zgadywanka.exe", "Ctrl+Z i Enter", "pause", ".\\zgadywanka",
                             "Obok programu leżą: ta instrukcja (INSTRUKCJA.txt)", "(NOTICES.txt)"):
                    self.assertIn(fact, words)
                path = archive.extract(names["zgadywanka.exe"], tmp)
                self.assertLessEqual(os.path.getsize(path), BUDGET)
                program = pefile.PE(path)
            self.assertEqual(program.FILE_HEADER.NumberOfSymbols, 0, "not stripped")
            self.assertEqual(program.FILE_HEADER.TimeDateStamp, 0,
                             "stripping stamped its time into the program")
            self.assert_explorer_details(program)

    def test_every_text_in_zip_and_msi_is_utf8_with_bom_and_crlf(self):
        with tempfile.TemporaryDirectory() as tmp:
            texts = {}
            with zipfile.ZipFile(package(".zip", tmp)) as archive:
                texts[".zip"] = {os.path.basename(name): archive.read(name)
                                 for name in archive.namelist() if name.endswith(".txt")}
            [msi] = glob.glob(os.path.join(tmp, "*.msi"))
            subprocess.run([tool("msiextract"), "-C", os.path.join(tmp, "msi"), msi],
                           capture_output=True, check=True)
            texts[".msi"] = {os.path.basename(path): pathlib.Path(path).read_bytes() for path in
                             glob.glob(os.path.join(tmp, "msi", "**", "*.txt"), recursive=True)}
        for package_name, files in texts.items():
            self.assertEqual(set(files), {"INSTRUKCJA.txt", "LICENSE.txt", "NEWS.txt",
                                          "NOTICES.txt"}, package_name)
            for name, text in files.items():
                with self.subTest(f"{name} in the {package_name}"):
                    self.assertTrue(text.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
                    self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line end not CR LF")
                    text.decode("utf-8")


if __name__ == "__main__":
    unittest.main()
