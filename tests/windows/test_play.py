"""The cross-built Windows program played under the emulator (Wine).

The same player as on Linux, over pipes, with CR LF line ends; end of input,
a Ctrl+Z byte in piped input too; bad text; the console's pause after the win."""

import unittest

import wine
from player import BAD, COMMAND, END, SMALL, Player, prompt, run, transcript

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

    def test_bisection_wins_then_the_console_pauses(self):
        with Player(COMMAND, newline=b"\r\n", timeout=120) as player:
            player.bisect()
            rest, err, status = player.finish()
        # After the win only the command processor's own pause speaks.
        self.assertIn(b"Press any key", rest)
        self.assertEqual((err, status), (b"", 0))


if __name__ == "__main__":
    unittest.main()
