"""The notices of the libraries linked into the program, in every download
that holds it: the static Linux program's archive, the Windows .zip and
.msi, the home page's .zip and its licence line. The linker's map of this
build shows which files the program took code from (the archive members it
took, the object files it loaded); each was installed by a Debian package,
and the download's NOTICES must name the file and hold that package's
copyright file and every licence text the copyright file refers to. A link
that takes code from a file no package installed fails the build: its
notice cannot be found; so does one that takes code of a library whose
licence asks for more than its notice (the LGPL's source and relinking).
NOTICES.json, which the bill of materials is written from, gives each
library's licences as the SPDX expression a scanner reads: valid by
license-expression against SPDX's list, and each as the table below says."""

import glob
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

from license_expression import get_spdx_licensing

from player import SOURCE, needs, package, tool

needs("ZGADYWANKA_BUILD_DIR", "CPACK_COMMAND", "ZGADYWANKA_VERSION",
      tools=("dpkg-query",))
BUILD = os.environ["ZGADYWANKA_BUILD_DIR"]
GCC_RUNTIME = "GPL-3.0-or-later WITH GCC-exception-3.1"
# Each package linked in (a pattern of its name), and every licence of the
# code taken from it, as its copyright file gives them.
LICENCES = [
    (r"libgcc-[0-9]+-dev(-[a-z0-9]+-cross)?|gcc-mingw-w64-(i686|x86-64)-win32", GCC_RUNTIME),
    ("musl-dev", "MIT AND LicenseRef-public-domain AND BSD-2-Clause AND ISC"
                 " AND LicenseRef-permissive AND BSD-3-Clause"),
    (r"mingw-w64-(i686|x86-64)-dev",
     "ZPL-2.1 AND LicenseRef-public-domain AND LicenseRef-Lucent AND LicenseRef-David-Gay"
     " AND LicenseRef-Permissive-Sun AND LicenseRef-Keith-Marshall AND BSD-2-Clause AND ISC"
     " AND LicenseRef-Cygwin AND BSD-3-Clause"),
    ("wasi-libc", "CC0-1.0 AND BSD-2-Clause AND MIT AND LicenseRef-public-domain AND ISC"
                  " AND LicenseRef-permissive AND BSD-3-Clause"),
]
COMMON_LICENCE = re.compile(r"/usr/share/common-licenses/[A-Za-z0-9+_.-]*[A-Za-z0-9+_-]")


def linked(map_text):
    """The files a link took code from, as its map shows them: GNU ld's map
    lists the archive members it included, then loads each object file;
    lld's names the file of each input section. Those of the build folder
    are the game's own."""
    if "\nLinker script and memory map" in map_text:
        found = re.findall(r"^(/\S+\.a)\([^)]*\)$", map_text, re.MULTILINE)
        found += re.findall(r"^LOAD (/\S+\.o(?:bj)?)$", map_text, re.MULTILINE)
    else:
        found = re.findall(r"\s(/\S+?\.a)\([^)]*\):\(", map_text)
        found += re.findall(r"\s(/\S+?\.o):\(", map_text)
    return {os.path.normpath(path) for path in found
            if not os.path.normpath(path).startswith(BUILD + os.sep)}


def owner(path):
    """The Debian package that installed `path`, by its path or its real one."""
    for candidate in (path, os.path.realpath(path)):
        done = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True,
                              check=False)
        for line in done.stdout.splitlines():
            if line.endswith(f": {candidate}") and not line.startswith("diversion "):
                return line[:-len(f": {candidate}")].split(",")[0]
    return None


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def notices_in(names, read, download):
    """The text of the one NOTICES among `names`, read by `read`, as an
    editor shows it: Windows's NOTICES.txt has CR LF and a byte-order mark."""
    found = [name for name in names if re.search(r"(^|/)NOTICES(\.txt)?$", name)]
    if len(found) != 1:
        raise AssertionError(f"{download} holds {len(found)} NOTICES, not one")
    return read(found[0]).decode("utf-8-sig").replace("\r\n", "\n")


def downloads(into):
    """Each download this build makes that holds the program, packaged into
    `into`, with the text of the NOTICES it holds."""
    if os.environ.get("ZGADYWANKA_BITS"):  # Windows: the .zip, and the .msi made beside it
        archive = package(".zip", into)
        with zipfile.ZipFile(archive) as z:
            yield os.path.basename(archive), notices_in(z.namelist(), z.read, archive)
        [msi] = glob.glob(os.path.join(into, "*.msi"))
        unpacked = os.path.join(into, "msi")
        subprocess.run([tool("msiextract"), "-C", unpacked, msi], capture_output=True, check=True)
        files = glob.glob(os.path.join(unpacked, "**"), recursive=True)
        yield os.path.basename(msi), notices_in(files, read_file, msi)
    elif os.environ.get("ZGADYWANKA_SITE"):  # the home page
        archive = package(".zip", into)
        with zipfile.ZipFile(archive) as z:
            yield os.path.basename(archive), notices_in(z.namelist(), z.read, archive)
    else:  # a static Linux program
        archive = package(".tar.gz", into, "-G", "TGZ")
        with tarfile.open(archive) as tar:
            names = [name for name in tar.getnames() if "/share/doc/zgadywanka/" in name]
            yield os.path.basename(archive), notices_in(
                names, lambda name: tar.extractfile(name).read(), archive)


class Notices(unittest.TestCase):

    def test_every_download_carries_the_notice_of_every_library_linked_in(self):
        with open(os.path.join(BUILD, "zgadywanka.map"), encoding="utf-8") as f:
            files = linked(f.read())
        self.assertTrue(files, "the map shows no library linked in")
        packages = {}
        for path in sorted(files):
            package_name = owner(path)
            self.assertIsNotNone(package_name, f"{path}: installed by no Debian package")
            packages.setdefault(package_name, []).append(path)
        with tempfile.TemporaryDirectory() as into:
            for download, notices in downloads(into):
                for package_name, paths in sorted(packages.items()):
                    with self.subTest(download=download, package=package_name):
                        name = package_name.split(":")[0]
                        copyright_file = f"/usr/share/doc/{name}/copyright"
                        with open(copyright_file, encoding="utf-8") as f:
                            text = f.read()
                        # Each text is checked whole, and named alone when missing.
                        self.assertTrue(text in notices, f"no {copyright_file} in NOTICES")
                        for path in paths:
                            self.assertTrue(f"\n  {path}\n" in notices, f"{path} not named")
                        for licence in set(COMMON_LICENCE.findall(text)):
                            if os.path.exists(licence):
                                with open(licence, encoding="utf-8") as f:
                                    self.assertTrue(f.read() in notices, f"no {licence} in NOTICES")

    def test_each_library_under_every_licence_of_its_code_as_spdx(self):
        licensing = get_spdx_licensing()
        with open(os.path.join(BUILD, "NOTICES.json"), encoding="utf-8") as f:
            parts = json.load(f)["components"]
        self.assertTrue(parts)
        for part in parts:
            with self.subTest(package=part["package"]):
                expression = part["licence"]
                # SPDX's own syntax and ids, or LicenseRef- for a licence it has none for.
                licensing.parse(expression, validate=False, strict=True)
                self.assertEqual([key for key in licensing.unknown_license_keys(expression)
                                  if not re.fullmatch(r"LicenseRef-[A-Za-z0-9.-]+", key)], [])
                expected = [want for pattern, want in LICENCES
                            if re.fullmatch(pattern, part["package"])]
                self.assertEqual(len(expected), 1, "the table gives this package no licence")
                self.assertTrue(licensing.is_equivalent(expression, expected[0]),
                                f"{expression}, not {expected[0]}")

    def test_the_page_links_the_notices_from_its_licence_line(self):
        site = os.environ.get("ZGADYWANKA_SITE")
        if not site:
            self.skipTest("a download, not a page")
        with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
            page = f.read()
        licence = re.search(r'<section id="licencja".*?</section>', page, re.DOTALL)
        self.assertIsNotNone(licence, "the page has no licence section")
        self.assertIn('href="NOTICES.txt"', licence.group(0))
        self.assertTrue(os.path.isfile(os.path.join(site, "NOTICES.txt")))

    def test_a_link_whose_notice_cannot_be_all_fails_the_build(self):
        """Code from a file that no package installed has no notice to give,
        and glibc's licence, the LGPL, asks for more than a notice: its
        source and a way to relink, which no download carries."""
        glibc = sorted(glob.glob("/usr/lib/*-linux-gnu/libc.a"))[0]  # libc6-dev, of every build
        with tempfile.TemporaryDirectory() as tmp:
            unpackaged = os.path.join(tmp, "libextra.a")
            open(unpackaged, "wb").close()
            cases = [(unpackaged, f"{unpackaged} is linked into zgadywanka, but no Debian package"),
                     (glibc, f"({glibc}), which is under the LGPL")]
            for library, refusal in cases:
                with self.subTest(library=library):
                    map_file = os.path.join(tmp, "zgadywanka.map")
                    with open(map_file, "w", encoding="utf-8") as f:
                        f.write(f"Archive member included to satisfy reference by file (symbol)\n\n"
                                f"{library}(extra.o)\n                              main.o (extra)\n")
                    done = subprocess.run(
                        [sys.executable, os.path.join(SOURCE, "cmake", "scripts", "write-notices.py"),
                         map_file, BUILD, f"{tmp}/NOTICES", "zgadywanka",
                         os.environ["ZGADYWANKA_VERSION"]],
                        capture_output=True, text=True, check=False)
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn(refusal, " ".join(done.stderr.split()))
                    self.assertFalse(os.path.exists(os.path.join(tmp, "NOTICES")))

if __name__ == "__main__":
    unittest.main()
