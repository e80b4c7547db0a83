"""The game on a pseudo-terminal: after a win it waits for Enter.

Neither the rest of the winning line nor Enter typed ahead may end the wait;
end of input does. With its output redirected to a file, the game, which
could not show its request for Enter, ends at the win. The web build leaves
the wait out: it ends at the win."""

import os
import select
import subprocess
import tempfile
import time
import unittest

from player import COMMAND, PRESS_ENTER, WEB, deadline, end, hidden, needs, pinned, prompt, win

needs("ZGADYWANKA", faketime=True)


class Terminal(unittest.TestCase):
    """On a terminal a won game waits for Enter before it exits."""

    def start(self, stdout=None):
        self.master, slave = os.openpty()
        self.proc = subprocess.Popen(COMMAND, stdin=slave, stdout=stdout or slave, stderr=slave,
                                     env=pinned())
        os.close(slave)
        self.screen = b""

    def stop(self):
        end(self.proc)
        os.close(self.master)

    def wait_for(self, text, timeout=20):
        for left in deadline(timeout, lambda: f"{text!r} shown; screen: {self.screen!r}"):
            if text.encode() in self.screen:
                break
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    self.screen += os.read(self.master, 65536)
                except OSError:  # the terminal closed: the game has ended
                    self.fail(f"{text!r} not shown; screen: {self.screen!r}")

    def type(self, keys):
        os.write(self.master, keys.encode())

    def test_after_a_win(self):
        if WEB:
            self.check_no_wait()
            return
        n = hidden()
        # What the player types from the first prompt on, then the key that
        # must end the wait: neither the rest of the winning line nor an Enter
        # typed ahead may end it.
        for name, typed, key in [
                ("Enter", f"{n}\n", "\n"),
                ("the rest of the winning line does not end the wait", f"{n} and more\n", "\n"),
                ("Enter typed ahead does not end the wait", f"{n}\n\n\n", "\n"),
                ("end of input ends the wait", f"{n}\n", "\x04")]:
            with self.subTest(name):
                self.start()
                try:
                    self.wait_for(prompt(1))
                    self.type(typed)
                    self.wait_for(win(1))
                    self.wait_for(PRESS_ENTER)
                    time.sleep(0.5)
                    self.assertIsNone(self.proc.poll(), "the game did not wait for Enter")
                    self.type(key)
                    self.assertEqual(self.proc.wait(timeout=20), 0)
                finally:
                    self.stop()

    def test_no_wait_with_the_output_in_a_file(self):
        """zgadywanka > game.txt: the request for Enter would go into the
        file, unseen, so the game does not wait."""
        with tempfile.TemporaryFile() as output:
            self.start(stdout=output)
            try:
                self.type(f"{hidden()}\n")
                self.assertEqual(self.proc.wait(timeout=20), 0)
            finally:
                self.stop()
            output.seek(0)
            self.assertEqual(output.read().decode("ascii").splitlines()[-1], win(1))

    def check_no_wait(self):
        """The web build leaves the wait out on purpose (a page has no console
        to close): it ends at the win, with status 0, and asks for no Enter."""
        self.start()
        try:
            self.wait_for(prompt(1))
            self.type(f"{hidden()}\n")
            self.assertEqual(self.proc.wait(timeout=20), 0)
            self.wait_for(win(1))
            self.assertNotIn(PRESS_ENTER.encode(), self.screen)
        finally:
            self.stop()

if __name__ == "__main__":
    unittest.main()
