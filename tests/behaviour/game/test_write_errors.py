"""Output that cannot be written: the game stops at once and says so.

A full disk, a closed output, a broken pipe: status 2 and one line on standard
error, never a game reported as won; with SIGPIPE at its default the game dies
by it, except the web build, which has no signals."""

import os
import signal
import subprocess
import unittest

from player import (COMMAND, EVERY_NUMBER, HEAD, WEB, WRITE_FAILED, Player, hidden, needs, pinned,
                    prompt)

needs("ZGADYWANKA", faketime=True)


class WriteErrors(unittest.TestCase):
    """Output that cannot be written ends the game at once with status 2 and
    one line on standard error, never with the status of a game played."""

    def test_output_that_cannot_be_written(self):
        def close_output():
            os.close(1)

        # The clock is not pinned here: libfaketime's own files would take the
        # closed descriptor. Every number from 1 to 150 wins whatever was drawn.
        for name, output, typed_in in [
                ("full disk, a winning game", "/dev/full", EVERY_NUMBER),
                ("full disk, input ends", "/dev/full", b""),
                ("closed output, a winning game", None, EVERY_NUMBER),
                ("closed output, input ends", None, b"")]:
            with self.subTest(name), open(output or os.devnull, "wb") as stdout:
                if WEB and not output:
                    self.skipTest("Node gives a closed standard output /dev/null before the "
                                  "module starts, so the web build never meets one here")
                done = subprocess.run(COMMAND, input=typed_in, stdout=stdout,
                                      stderr=subprocess.PIPE, timeout=60, check=False,
                                      preexec_fn=None if output else close_output)
                self.assertEqual((done.stderr, done.returncode),
                                 (WRITE_FAILED.encode() + b"\n", 2))

    def test_broken_pipe_with_its_signal_ignored(self):
        n = hidden()
        for name, guess in [("mid-game", n - 1), ("at the win", n)]:
            with self.subTest(name), Player(COMMAND, env=pinned(), restore_signals=False) as player:
                self.assertEqual(player.lines(3), HEAD + [prompt(1)])
                player.proc.stdout.close()
                player.send(str(guess))
                self.assertEqual(player.proc.wait(timeout=20), 2)
                self.assertEqual(player.proc.stderr.read(), WRITE_FAILED.encode() + b"\n")

    def test_broken_pipe_with_its_signal_at_its_default(self):
        with Player(COMMAND, env=pinned()) as player:
            self.assertEqual(player.lines(3), HEAD + [prompt(1)])
            player.proc.stdout.close()
            player.send(str(hidden() - 1))
            if WEB:  # no signals in WebAssembly: the write fails, as with the signal ignored
                self.assertEqual(player.proc.wait(timeout=20), 2)
                self.assertEqual(player.proc.stderr.read(), WRITE_FAILED.encode() + b"\n")
            else:
                self.assertEqual(player.proc.wait(timeout=20), -signal.SIGPIPE)


if __name__ == "__main__":
    unittest.main()
