"""The README's commands to build and run all tests, and to set up and build
the home page, are the ones CI runs on each release (.ci/legs), word for
word, each on a line of its own, where `leg ` before it times it. (The web
tests run its command that serves the page.) Its list of downloads names
every target's, as the presets' records give them: each Windows installer
by its processor, each Linux archive by the processor `uname -m` prints,
each .deb by its Debian architecture. Guards a target added or renamed in
the presets that the README does not offer, or still offers once gone."""

import json
import os
import re
import unittest

from player import SOURCE


def read(name):
    with open(os.path.join(SOURCE, name)) as f:
        return f.read()


class Readme(unittest.TestCase):

    def test_ci_runs_the_readme_commands(self):
        ci = [line.removeprefix("leg ") for line in read(".ci/legs").splitlines()]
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

    def test_downloads_are_the_targets(self):
        with open(os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "targets.json"),
                  encoding="utf-8") as f:
            targets = json.load(f)["targets"]
        install = re.search(r"^## Install\n(.*?)(?=^## )", read("README.md"),
                            re.DOTALL | re.MULTILINE).group(1)
        bullets = {match[1]: match[2] for match in
                   re.finditer(r"^- \*\*([^:*]+):\*\*(.*?)(?=^- |\Z)", install,
                               re.DOTALL | re.MULTILINE)}
        offered = {
            "Windows": set(re.findall(r"-(\w+)\.msi`", bullets["Windows"])),
            "Linux": set(re.findall(r"`(\w+)` for", bullets["Any Linux, a Raspberry Pi too"])),
            "deb": set(re.findall(r"`(\w+)` for", bullets["Debian 12 and 13, Raspberry Pi OS"])),
        }
        wanted = {
            "Windows": {t["processor"] for t in targets if t["system"] == "Windows"},
            "Linux": {t["processor"] for t in targets if t["system"] == "Linux"},
            "deb": {t["debian"] for t in targets if t["deb"]},
        }
        self.assertEqual(offered, wanted)

    def test_home_page_is_the_one_debian_control_gives(self):
        [home] = re.findall(r"^Homepage: (\S+)$", read("debian/control"), re.MULTILINE)
        self.assertIn(f"<{home}>", read("README.md"))


if __name__ == "__main__":
    unittest.main()
