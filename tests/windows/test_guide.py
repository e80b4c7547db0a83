"""The Windows downloads' guide, INSTRUKCJA.txt, held to the Windows program
under Wine: each statement tests/guide.py knows that it makes, played on the
program, the pause in a console of its own (test_console's)."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import guide
import wine
from player import COMMAND, EMULATOR, GAME, halving, needs, prompt, win
from test_console import PAUSE, Console

needs("ZGADYWANKA", "ZGADYWANKA_BUILD_DIR", "WINEPREFIX")


class Guide(guide.Statements, unittest.TestCase):
    GUIDE = os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "INSTRUKCJA.txt")
    ENCODING = "utf-8-sig"
    CONSOLE_PAUSE = PAUSE

    @classmethod
    def setUpClass(cls):
        wine.prepare()
        super().setUpClass()

    def start_in_folder(self, command):
        """What `command` in a command prompt shows, in a folder with the game, as the .zip's."""
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copy(GAME, tmp)
            done = subprocess.run(EMULATOR + ["cmd", "/c", command], cwd=tmp, input=b"",
                                  capture_output=True, timeout=120, check=False)
        return done.stdout.decode("ascii", "replace")

    def after_win(self, key):
        """A game won in a console: what the screen shows below the win, then
        the status once `key` is typed (None while it runs), and once Enter is."""
        with Console(COMMAND) as console:
            console.wait_for(lambda line: line == prompt(1))

            def ask(attempt, guess):
                console.type(str(guess))
                console.press("Enter")
                lines = console.wait_for(lambda line: line in (prompt(attempt + 1), win(attempt)))
                return lines[lines.index(prompt(attempt)) + 2]

            _, attempts = halving(ask)
            time.sleep(2)  # all there is to show after the win
            lines = console.screen()
            after = lines[lines.index(win(attempts)) + 1:]
            console.type(key)
            time.sleep(2)
            after_key = console.exit_status()
            if after_key is not None:
                return after, after_key, None
            console.press("Enter")
            return after, None, console.wait_for_exit()


if __name__ == "__main__":
    unittest.main()
