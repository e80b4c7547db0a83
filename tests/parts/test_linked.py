"""What the Debian package's program holds of the C and C++ libraries, which
it links dynamically (ZGADYWANKA_LINKED_PARTS): their start files and the
archive members the link takes, as NOTICES.json lists them for the release's
bill of materials. They must be exactly the parts the linker's map shows
taken into the program, none of the shared libraries it only refers to
(Debian's own packages, not in the program), and, for each architecture,
the files and licences the table below gives. Guards a part left out of the
bill, a shared library put in it, and a licence read wrongly."""

import json
import os
import re
import unittest

from license_expression import get_spdx_licensing

from player import needs

needs("ZGADYWANKA_BUILD_DIR")
BUILD = os.environ["ZGADYWANKA_BUILD_DIR"]
GCC_RUNTIME = "GPL-3.0-or-later WITH GCC-exception-3.1"
GLIBC = "LGPL-2.1-or-later"
# For each Debian architecture: each package linked from (a pattern of its
# name), the files taken from it, and every licence of their code.
PARTS = {
    "amd64": {
        "libc6-dev": ({"Scrt1.o", "crti.o", "crtn.o"}, GLIBC),
        r"libgcc-[0-9]+-dev": ({"crtbeginS.o", "crtendS.o"}, GCC_RUNTIME),
    },
}


def taken(map_text):
    """The files GNU ld's map shows code taken from: the object files it
    loads and the archives of the members it includes, each once, but the
    build's own; and the shared libraries it loads."""
    found = set(re.findall(r"^(/\S+\.a)\([^)]*\)$", map_text, re.MULTILINE))
    found |= set(re.findall(r"^LOAD (/\S+\.o)$", map_text, re.MULTILINE))
    shared = set(re.findall(r"^LOAD (/\S+\.so(?:\.[0-9]+)*)$", map_text, re.MULTILINE))
    own = BUILD.rstrip(os.sep) + os.sep
    return ({os.path.normpath(p) for p in found if not os.path.normpath(p).startswith(own)},
            {os.path.normpath(p) for p in shared})


class LinkedParts(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        with open(os.path.join(BUILD, "NOTICES.json"), encoding="utf-8") as f:
            cls.parts = json.load(f)["components"]
        with open(os.path.join(BUILD, "zgadywanka.map"), encoding="utf-8") as f:
            cls.static, cls.shared = taken(f.read())

    def test_the_parts_are_those_the_map_shows_taken_in(self):
        listed = {path for part in self.parts for path in part["files"]}
        self.assertTrue(self.shared, "the map loads no shared library: not a dynamic link")
        self.assertEqual(listed & self.shared, set(), "a shared library is listed")
        self.assertEqual(listed, self.static)

    def test_each_architectures_parts_and_their_licences(self):
        licensing = get_spdx_licensing()
        architectures = {part["architecture"] for part in self.parts}
        self.assertEqual(len(architectures), 1, architectures)
        [architecture] = architectures
        self.assertIn(architecture, PARTS, "the table gives no parts for this architecture")
        expected = PARTS[architecture]
        found = {}
        for part in self.parts:
            patterns = [p for p in expected if re.fullmatch(p, part["package"])]
            self.assertEqual(len(patterns), 1, f"{part['package']}: not in the table")
            found[patterns[0]] = ({os.path.basename(path) for path in part["files"]},
                                  part["licence"])
        self.assertEqual(found.keys(), expected.keys())
        for pattern, (files, licence) in expected.items():
            with self.subTest(package=pattern):
                self.assertEqual(found[pattern][0], files)
                self.assertTrue(licensing.is_equivalent(found[pattern][1], licence),
                                f"{found[pattern][1]}, not {licence}")


if __name__ == "__main__":
    unittest.main()
