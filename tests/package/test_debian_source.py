"""What debian/ repeats of the project agrees with the project: the newest
entry of debian/changelog names the version the build takes from NEWS (X.Y.Z
for a release, X.Y.Z~dev for work towards it), is UNRELEASED exactly when
NEWS's newest heading is, and bears a release's date and time to the minute.
Guards a changelog that names another version or date than NEWS, or passes
a development build for a release. That the build reads NEWS rightly is the
build's own concern: it stops on a heading it cannot read."""

import datetime
import email.utils
import os
import subprocess
import unittest

from player import SOURCE, needs, tool

needs("ZGADYWANKA_VERSION", "ZGADYWANKA_RELEASE_DATE", tools=("dpkg-parsechangelog",))
VERSION = os.environ["ZGADYWANKA_VERSION"]
DATE = os.environ["ZGADYWANKA_RELEASE_DATE"]  # "YYYY-MM-DD HH:MM UTC", or "unreleased"


def changelog(field):
    """A field of debian/changelog's newest entry."""
    return subprocess.run([tool("dpkg-parsechangelog"), "-S", field, "-l",
                           os.path.join(SOURCE, "debian/changelog")],
                          capture_output=True, text=True, check=True).stdout.strip()


class DebianSource(unittest.TestCase):
    """What debian/ repeats of the project agrees with it."""

    def test_changelog_names_the_version_and_date_of_news(self):
        self.assertEqual(changelog("Version"), VERSION,
                         "debian/changelog and NEWS name other versions")
        released = DATE != "unreleased"
        self.assertEqual(changelog("Distribution") != "UNRELEASED", released,
                         "debian/changelog and NEWS disagree on whether this is a release")
        if released:
            when = email.utils.parsedate_to_datetime(changelog("Date"))
            self.assertEqual(when.astimezone(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
                             DATE, "debian/changelog and NEWS date the release differently")

    def test_copyright_carries_the_licence(self):
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            terms = f.read().split("\n\n", 2)[2]
        with open(os.path.join(SOURCE, "debian/copyright")) as f:
            stanza = f.read().split("\nLicense: Expat\n")[-1]
        self.assertEqual(stanza.replace("\n .\n", "\n\n").replace("\n ", "\n").strip(" \n"),
                         terms.strip())


if __name__ == "__main__":
    unittest.main()
