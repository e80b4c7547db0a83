"""What debian/ repeats of the project agrees with the project."""

import os
import subprocess
import unittest

from player import SOURCE, needs, tool

needs("ZGADYWANKA_VERSION", tools=("dpkg-parsechangelog",))
VERSION = os.environ["ZGADYWANKA_VERSION"]


class DebianSource(unittest.TestCase):
    """What debian/ repeats of the project agrees with it."""

    def test_changelog_names_this_version(self):
        version = subprocess.run([tool("dpkg-parsechangelog"), "-l",
                                  os.path.join(SOURCE, "debian/changelog"), "-S", "Version"],
                                 capture_output=True, text=True, check=True).stdout
        self.assertEqual(version.strip(), VERSION, "debian/changelog and NEWS name other versions")

    def test_copyright_carries_the_licence(self):
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            terms = f.read().split("\n\n", 2)[2]
        with open(os.path.join(SOURCE, "debian/copyright")) as f:
            stanza = f.read().split("\nLicense: Expat\n")[-1]
        self.assertEqual(stanza.replace("\n .\n", "\n\n").replace("\n ", "\n").strip(" \n"),
                         terms.strip())


if __name__ == "__main__":
    unittest.main()
