"""The README's commands to build and run all tests, and to set up and build
the home page, are the ones CI runs on each release, word for word, each a
line of its own in CI's list of legs (.ci/CMakeLists.txt), in the README's
order. (The web tests run its command that serves the page.) Its commands
that add the apt source are the page's, at the Homepage, which
tests/repository plays."""

import html
import os
import re
import unittest

from player import SOURCE


def read(name):
    with open(os.path.join(SOURCE, name)) as f:
        return f.read()


class Readme(unittest.TestCase):

    def test_ci_runs_the_readme_commands(self):
        ci = re.findall(r'^\s*"([^"\n]*)"\)?$', read(".ci/CMakeLists.txt"), re.MULTILINE)
        for title, skip in [("Build and run all tests", None),
                            ("Play in the browser", "python3 -m http.server")]:
            with self.subTest(title):
                section = re.search(rf"^## {title}\n(.*?)(?=^## )", read("README.md"),
                                    re.DOTALL | re.MULTILINE)
                self.assertIsNotNone(section, f"README.md has no section '{title}'")
                blocks = re.findall(r"^```\n(.*?)^```", section.group(1),
                                    re.DOTALL | re.MULTILINE)
                commands = [line for block in blocks for line in block.splitlines()
                            if line.strip() and not (skip and line.startswith(skip))]
                self.assertTrue(commands, "the README shows no command")
                for command in commands:
                    self.assertIn(command, ci)
                # In the README's order.
                at = [ci.index(command) for command in commands]
                self.assertEqual(at, sorted(at))

    def test_home_page_is_the_one_debian_control_gives(self):
        [home] = re.findall(r"^Homepage: (\S+)$", read("debian/control"), re.MULTILINE)
        self.assertIn(f"<{home}>", read("README.md"))

    def test_the_apt_source_is_added_as_the_page_says(self):
        [home] = re.findall(r"^Homepage: (\S+)$", read("debian/control"), re.MULTILINE)
        [page] = [html.unescape(block).replace("@homepage@", home) for block in
                  re.findall(r"<code>(.*?)</code>", read("web/index.html.in"), re.DOTALL)
                  if "sources.list.d" in block]
        # A block in a list item, indented as the item is.
        [readme] = [re.sub(rf"^{indent}", "", block, flags=re.MULTILINE) for indent, block in
                    re.findall(r"^( *)```\n(.*?)^\1```", read("README.md"),
                               re.DOTALL | re.MULTILINE)
                    if "sources.list.d" in block]
        self.assertEqual(readme, page + "\n")


if __name__ == "__main__":
    unittest.main()
