"""The game on a pseudo-terminal: after a win it waits for Enter."""

import os
import select
import subprocess
import time
import unittest

from player import GAME, PRESS_ENTER, end, hidden, needs, pinned, prompt, win

needs("ZGADYWANKA", faketime=True)


class Terminal(unittest.TestCase):
    """On a terminal a won game waits for Enter before it exits."""

    def setUp(self):
        self.master, slave = os.openpty()
        self.proc = subprocess.Popen([GAME], stdin=slave, stdout=slave, stderr=slave, env=pinned())
        os.close(slave)
        self.screen = b""

    def tearDown(self):
        end(self.proc)
        os.close(self.master)

    def wait_for(self, text, timeout=20):
        deadline = time.monotonic() + timeout
        while text.encode() not in self.screen:
            ready, _, _ = select.select([self.master], [], [], max(deadline - time.monotonic(), 0))
            self.assertTrue(ready, f"{text!r} not shown; screen: {self.screen!r}")
            try:
                self.screen += os.read(self.master, 65536)
            except OSError:  # the terminal closed: the game has ended
                self.fail(f"{text!r} not shown; screen: {self.screen!r}")

    def type(self, keys):
        os.write(self.master, keys.encode())

    def assert_waits_then_ends_on(self, keys):
        self.wait_for(PRESS_ENTER)
        time.sleep(0.5)
        self.assertIsNone(self.proc.poll(), "the game did not wait for Enter")
        self.type(keys)
        self.assertEqual(self.proc.wait(timeout=20), 0)

    def test_pause_waits_for_enter(self):
        self.wait_for(prompt(1))
        self.type(f"{hidden()}\n")
        self.wait_for(win(1))
        self.assert_waits_then_ends_on("\n")

    def test_rest_of_winning_line_does_not_end_the_wait(self):
        self.wait_for(prompt(1))
        self.type(f"{hidden()} and more\n")
        self.assert_waits_then_ends_on("\n")

    def test_enter_typed_ahead_does_not_end_the_wait(self):
        self.wait_for(prompt(1))
        self.type(f"{hidden()}\n\n\n")
        self.assert_waits_then_ends_on("\n")

    def test_end_of_input_ends_the_wait(self):
        self.wait_for(prompt(1))
        self.type(f"{hidden()}\n")
        self.assert_waits_then_ends_on("\x04")


if __name__ == "__main__":
    unittest.main()
