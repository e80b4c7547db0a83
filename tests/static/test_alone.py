"""The static Linux program as its archive ships it: for the processor it is
named for (readelf shows the words its preset gives), at most 128 KiB (the
test prints its size), asking for no loader and no shared library, and
playing a whole game alone in an empty root, with no libraries, no /etc
and no /usr. Guards a program that needs something of the system (a
player's older Linux, or one of another C library, would refuse it with a
loader error), one built for the wrong processor, and one that links in
more than the game needs. A foreign program runs in the empty root
through the kernel's binfmt_misc handler for qemu-user, which .ci/install
registers; the root holds nothing of QEMU's."""

import json
import os
import re
import subprocess
import tempfile
import unittest

from player import END, Player, archived_program, needs, prompt, run, tool, transcript

needs("ZGADYWANKA_BUILD_DIR", "CPACK_COMMAND", "ZGADYWANKA_BINDIR", "ZGADYWANKA_PROCESSOR",
      tools=("readelf",))

MAX_SIZE = 128 * 1024


def elf_words():
    """What readelf -h shows of a program for this build's processor: the
    machine, then any flags it must carry, as its preset gives them."""
    with open(os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "targets.json"),
              encoding="utf-8") as f:
        targets = json.load(f)["targets"]
    [words] = [target["elf"] for target in targets
               if target["system"] == "Linux"
               and target["processor"] == os.environ["ZGADYWANKA_PROCESSOR"]]
    return words


def readelf(option, program):
    return subprocess.run([tool("readelf"), option, "-W", program], capture_output=True,
                          text=True, check=True).stdout


def alone(root):
    """The command that starts /zgadywanka in `root` as its whole file system.
    An ordinary user may do so in a user namespace of their own."""
    command = ["/usr/sbin/chroot", root, "/zgadywanka"]
    if os.geteuid() != 0:
        command = [tool("unshare"), "--map-root-user", *command]
    return command


class Alone(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.tmp.name, "root")
        os.mkdir(cls.root)
        cls.program = os.path.join(cls.root, "zgadywanka")
        archived_program(cls.program)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_program_for_its_processor_needs_nothing(self):
        machine, *flags = elf_words()
        header = readelf("-h", self.program)
        self.assertRegex(header, f"\n  Machine: +{re.escape(machine)}\n")
        for flag in flags:
            self.assertRegex(header, f"\n  Flags: .*{re.escape(flag)}")
        self.assertNotIn("program interpreter", readelf("-l", self.program))
        self.assertNotIn("(NEEDED)", readelf("-d", self.program))
        size = os.path.getsize(self.program)
        print(f"\nthe {os.environ['ZGADYWANKA_PROCESSOR']} program, as its archive ships it: "
              f"{size:,} bytes (at most {MAX_SIZE:,})")
        self.assertLessEqual(size, MAX_SIZE)

    def test_whole_game_in_an_empty_root(self):
        self.assertEqual(os.listdir(self.root), ["zgadywanka"])
        self.assertEqual(run(alone(self.root), b""), (transcript([prompt(1), END]), b"", 1))
        with Player(alone(self.root)) as player:
            _, attempts = player.bisect()
            self.assertLessEqual(attempts, 8)
            self.assertEqual(player.finish(), (b"", b"", 0))


if __name__ == "__main__":
    unittest.main()
