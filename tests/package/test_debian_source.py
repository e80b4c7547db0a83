"""What debian/ repeats of the project agrees with the project, and every
build names the version that NEWS gives it: the newest heading,
"zgadywanka X.Y.Z (YYYY-MM-DD HH:MM UTC)" for a release or "zgadywanka
X.Y.Z (unreleased)" for work towards it, which builds mark as X.Y.Z~dev and
debian/changelog as UNRELEASED. Guards a development build or package that
passes for a release, and a changelog that names another version."""

import os
import re
import subprocess
import unittest

from player import SOURCE, needs, tool

needs("ZGADYWANKA_VERSION", tools=("dpkg-parsechangelog",))
VERSION = os.environ["ZGADYWANKA_VERSION"]


def news():
    """The version the newest heading of NEWS gives, and whether it is released."""
    with open(os.path.join(SOURCE, "NEWS")) as f:
        heading = next(line for line in f if line.startswith("zgadywanka "))
    match = re.fullmatch(r"zgadywanka (\d+\.\d+\.\d+) \((?:(\d{4}-\d\d-\d\d \d\d:\d\d UTC)"
                         r"|unreleased)\)\n", heading)
    if not match:
        raise AssertionError(f"NEWS: a heading neither dated nor unreleased: {heading!r}")
    released = match[2] is not None
    return match[1] + ("" if released else "~dev"), released


def changelog(field):
    """A field of debian/changelog's newest entry."""
    return subprocess.run([tool("dpkg-parsechangelog"), "-S", field, "-l",
                           os.path.join(SOURCE, "debian/changelog")],
                          capture_output=True, text=True, check=True).stdout.strip()


class DebianSource(unittest.TestCase):
    """What debian/ repeats of the project agrees with it."""

    def test_the_build_names_the_version_of_news(self):
        self.assertEqual(VERSION, news()[0], "the build and NEWS name other versions")

    def test_changelog_names_the_version_of_news(self):
        version, released = news()
        self.assertEqual(changelog("Version"), version,
                         "debian/changelog and NEWS name other versions")
        self.assertEqual(changelog("Distribution") != "UNRELEASED", released,
                         "debian/changelog and NEWS disagree on whether this is a release")

    def test_copyright_carries_the_licence(self):
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            terms = f.read().split("\n\n", 2)[2]
        with open(os.path.join(SOURCE, "debian/copyright")) as f:
            stanza = f.read().split("\nLicense: Expat\n")[-1]
        self.assertEqual(stanza.replace("\n .\n", "\n\n").replace("\n ", "\n").strip(" \n"),
                         terms.strip())


if __name__ == "__main__":
    unittest.main()
