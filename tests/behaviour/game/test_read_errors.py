"""Input that cannot be read ends the game at once with status 2 and one line
on standard error, as output that cannot be written does: a folder, a file
open for writing only. Its end stays what it was, status 1 and the line that
says so. A non-blocking pipe with nothing in it yet is waited for: the game
plays what comes half a second later. Guards a failed read taken for the
end of the game's input, and a non-blocking input ended before its data
came."""

import os
import subprocess
import tempfile
import threading
import time
import unittest

from player import COMMAND, END, READ_FAILED, SMALL, needs, prompt, transcript, unreadable_inputs

needs("ZGADYWANKA")

FAILED = (transcript([prompt(1)]), READ_FAILED.encode() + b"\n", 2)


def play(stdin):
    done = subprocess.run(COMMAND, stdin=stdin, capture_output=True, timeout=60, check=False)
    return done.stdout, done.stderr, done.returncode


class ReadErrors(unittest.TestCase):

    def test_input_that_cannot_be_read(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, opened in unreadable_inputs(tmp):
                with self.subTest(name):
                    fd = opened()
                    try:
                        self.assertEqual(play(fd), FAILED)
                    finally:
                        os.close(fd)

    def test_a_non_blocking_pipe_is_waited_for(self):
        read, write = os.pipe()
        os.set_blocking(read, False)

        def later():
            time.sleep(0.5)
            os.write(write, b"0\n")
            os.close(write)
        writer = threading.Thread(target=later)
        writer.start()
        try:
            self.assertEqual(play(read), (transcript([prompt(1), SMALL, prompt(2), END]), b"", 1))
        finally:
            os.close(read)
            writer.join()


if __name__ == "__main__":
    unittest.main()
