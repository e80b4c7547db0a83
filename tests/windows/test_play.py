"""The cross-built Windows program played under the emulator (Wine).

The same player as on Linux, over pipes, with CR LF line ends; end of input,
a Ctrl+Z byte in piped input too; bad text; input that cannot be read; no
pause after the win where the output is a file, a pipe or NUL, which nobody
watches (the console's pause is test_console's)."""

import os
import shutil
import subprocess
import tempfile
import unittest

import wine
from player import (BAD, COMMAND, EMULATOR, END, EVERY_NUMBER, GAME, READ_FAILED, SMALL, Player,
                    prompt, run, transcript, unreadable_inputs)

CRLF = "\r\n"


class Play(unittest.TestCase):
    """The same player and expectations as on Linux, with CR LF line ends."""

    @classmethod
    def setUpClass(cls):
        wine.prepare()

    def test_end_of_input(self):
        self.assertEqual(run(COMMAND, b""), (transcript([prompt(1), END], CRLF), b"", 1))

    def test_ctrl_z_in_piped_input_ends_it(self):
        """As Windows programs read text, a Ctrl+Z byte ends piped input, as
        the README and the manual page say; what follows it is never read."""
        self.assertEqual(run(COMMAND, b"0\r\n\x1a\r\n75\r\n"),
                         (transcript([prompt(1), SMALL, prompt(2), END], CRLF), b"", 1))

    def test_bad_text_gets_its_line_and_no_attempt(self):
        self.assertEqual(run(COMMAND, b"abc\r\n+\r\n0\r\n"),
                         (transcript([prompt(1), BAD, BAD, SMALL, prompt(2), END], CRLF), b"", 1))

    def test_input_that_cannot_be_read(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, opened in unreadable_inputs(tmp):
                with self.subTest(name):
                    fd = opened()
                    try:
                        done = subprocess.run(COMMAND, stdin=fd, capture_output=True,
                                              timeout=120, check=False)
                    finally:
                        os.close(fd)
                    self.assertEqual((done.stdout, done.stderr, done.returncode),
                                     (transcript([prompt(1)], CRLF),
                                      READ_FAILED.encode() + b"\r\n", 2))

    def test_bisection_wins_with_no_pause_into_a_pipe(self):
        with Player(COMMAND, newline=b"\r\n", timeout=120) as player:
            player.bisect()
            rest, err, status = player.finish()
        self.assertEqual((rest, err, status), (b"", b"", 0))

    def test_a_win_into_a_file_ends_at_once(self):
        """Output into a file: the game ends at its win, even with more input
        waiting, which the pause would have taken as its key."""
        with tempfile.TemporaryFile() as out:
            done = subprocess.run(COMMAND, input=EVERY_NUMBER.replace(b"\n", b"\r\n") + b"x\r\n",
                                  stdout=out, stderr=subprocess.PIPE, timeout=120, check=False)
            out.seek(0)
            written = out.read()
        self.assertEqual((done.stderr, done.returncode), (b"", 0))
        self.assertTrue(written.endswith(b" probie !!!\r\n"), written[-80:])

    def test_a_win_into_nul_ends_at_once(self):
        """`zgadywanka > NUL` in a command prompt: NUL is a character device,
        as a console is, but no console, and the game ends at its win. Its
        input stays open, with nothing more in it: a pause would wait for ever."""
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copy(GAME, tmp)
            with subprocess.Popen(EMULATOR + ["cmd", "/c", os.path.basename(GAME) + " > NUL"],
                                  cwd=tmp, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE) as game:
                game.stdin.write(EVERY_NUMBER.replace(b"\n", b"\r\n"))
                game.stdin.flush()
                try:
                    status = game.wait(timeout=120)
                except subprocess.TimeoutExpired:
                    wine.wineserver(os.environ["WINEPREFIX"], "-k")  # the game and its pause too
                    raise AssertionError("the game waited after its win into NUL") from None
                self.assertEqual((game.stdout.read(), game.stderr.read(), status), (b"", b"", 0))


if __name__ == "__main__":
    unittest.main()
