"""What the Windows installer (.msi) shows a player, read out of it as
msitools reads it: the product's name and publisher (Settings, Apps), the
Start menu shortcuts' names and descriptions, the refusal of a lower version
and the summary that Explorer shows. Each is Polish, every word known to
Debian's Polish dictionary (hunspell-pl), in the codepage the package gives,
Windows-1250: a text in English, or typed without its Polish letters
("zainstalowac"), or in another codepage, fails.

The summary's title is left out: it is the package's kind, which wixl writes.
"""

import os
import re
import subprocess
import tempfile
import unittest

from player import needs, package, tool

needs("CPACK_COMMAND", tools=("msiinfo", "hunspell"))
CODEPAGE = "cp1250"


def table(msi, name):
    """The rows of one table, as msiinfo exports it (three header lines first);
    msiinfo writes it in UTF-8, from the package's codepage."""
    out = subprocess.run([tool("msiinfo"), "export", msi, name], capture_output=True,
                         check=True).stdout.decode("utf-8")
    lines = out.splitlines()
    return lines[2], [line.split("\t") for line in lines[3:]]


def unknown_words(texts):
    """The words of `texts` that the Polish dictionary does not know; a
    property's reference ([ProductName]) is not a word."""
    words = "\n".join(re.sub(r"\[\w+\]", "", text) for text in texts)
    return subprocess.run([tool("hunspell"), "-d", "pl_PL", "-i", "utf-8", "-l"],
                          input=words.encode("utf-8"), capture_output=True,
                          check=True).stdout.decode("utf-8").split()


class Texts(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.msi = package(".msi", cls.tmp.name)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_codepage_is_polish(self):
        header, _ = table(self.msi, "_ForceCodepage")
        self.assertEqual(header.split("\t")[0], "1250")

    def test_every_shown_text_is_polish(self):
        properties = dict(table(self.msi, "Property")[1])
        _, shortcuts = table(self.msi, "Shortcut")
        _, conditions = table(self.msi, "LaunchCondition")
        # Explorer's details of the file; msiinfo prints its bytes as they are.
        summary = dict(line.split(": ", 1) for line in subprocess.run(
            [tool("msiinfo"), "suminfo", self.msi], capture_output=True,
            check=True).stdout.decode(CODEPAGE).splitlines() if ": " in line)
        shown = {
            "name in Apps": properties["ProductName"],
            "publisher in Apps": properties["Manufacturer"],
            **{f"shortcut {row[0]}'s {column}": row[index]
               for row in shortcuts for column, index in (("name", 2), ("description", 6))},
            **{f"refusal {row[0]!r}": row[1] for row in conditions},
            **{f"summary's {field}": summary[field]
               for field in ("Subject", "Author", "Keywords", "Comments")},
        }
        self.assertEqual(len(shortcuts), 2, shortcuts)
        for where, text in shown.items():
            with self.subTest(where, text=text):
                self.assertEqual(unknown_words([text]), [], "not Polish, or without its letters")
        # The texts are Polish with their letters, not an ASCII stand-in for them.
        self.assertTrue(re.search("[ąćęłńóśźż]", " ".join(shown.values())), shown)


if __name__ == "__main__":
    unittest.main()
