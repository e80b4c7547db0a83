"""The README's commands to build and run all tests, and to set up and build
the home page, are the ones CI runs on each release, word for word, each a
line of its own in CI's list of legs (.ci/CMakeLists.txt), in the README's
order. (The web tests run its command that serves the page.)"""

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


if __name__ == "__main__":
    unittest.main()
