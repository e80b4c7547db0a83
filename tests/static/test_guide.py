"""The static Linux archive's guide, INSTRUKCJA.txt, held to the static
program: each statement tests/guide.py knows that it makes, played on the
program, the pause on a terminal."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

import guide
from player import COMMAND, EMULATOR, GAME, LARGE, SMALL, Player, halving, needs, prompt, win

needs("ZGADYWANKA", "ZGADYWANKA_BUILD_DIR", "ZGADYWANKA_BINDIR")


class Guide(guide.Statements, unittest.TestCase):
    GUIDE = os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "INSTRUKCJA.txt")
    ENCODING = "utf-8"
    CONSOLE_PAUSE = None  # a terminal has no pause of its own

    def start_in_folder(self, command):
        """What `command` in a shell shows, in a folder with the game where the archive has it."""
        with tempfile.TemporaryDirectory() as tmp:
            bindir = os.path.join(tmp, os.environ["ZGADYWANKA_BINDIR"])
            os.makedirs(bindir)
            shutil.copy(GAME, os.path.join(bindir, "zgadywanka"))
            done = subprocess.run(["sh", "-c", shlex.join(EMULATOR) + " " + command], cwd=tmp,
                                  input=b"", capture_output=True, timeout=60, check=False)
        return done.stdout.decode("ascii", "replace")

    def after_win(self, key):
        """A game won on a terminal: the lines it shows after the win, then
        the status once `key` is typed (None while it runs), and once Enter is."""
        import pexpect
        with Player(COMMAND, terminal=True, timeout=60) as player:
            def ask(attempt, guess):
                player.wait_for(prompt(attempt))
                player.type(f"{guess}\n")
                answers = [win(attempt), SMALL, LARGE]
                return answers[player.child.expect_exact(answers)]

            halving(ask)
            player.child.expect(pexpect.TIMEOUT, timeout=2)  # all there is to show after the win
            after = [line for line in player.child.before.decode("ascii").split("\r\n") if line]
            player.type(key)
            time.sleep(2)
            if player.proc.poll() is not None:
                return after, player.proc.returncode, None
            player.type("\n")
            return after, None, player.proc.wait(timeout=60)


if __name__ == "__main__":
    unittest.main()
