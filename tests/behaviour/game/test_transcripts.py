"""Whole runs of the game on piped input: every byte it writes and its exit status.

A table of cases, each an input, every line written and the exit status,
compared byte for byte; bad text; ignored arguments. Guards a changed text, a
lost or extra line, a wrong verdict or status."""

import unittest

from player import (BAD, COMMAND, END, LARGE, SMALL, hidden, needs, pinned, prompt, run, transcript,
                    win)

needs("ZGADYWANKA", faketime=True)

# The clock is frozen, so the hidden number N is the same in every run.
N = hidden()

# What the player types; then every line the game writes after the greeting
# and its empty line, and the exit status.
CASES = [
    ("first guess wins",
     f"{N}\n", [prompt(1), win(1)], 0),
    ("too small, too large, then right",
     f"{N - 1}\n{N + 1}\n{N}\n", [prompt(1), SMALL, prompt(2), LARGE, prompt(3), win(3)], 0),
    ("several numbers on one line answer successive prompts",
     f"{N - 1} {N + 1}\t{N}\n", [prompt(1), SMALL, prompt(2), LARGE, prompt(3), win(3)], 0),
    ("blank lines, tabs and CR LF are no attempt",
     f"\n\n \t\r\n\r\n  {N}\r\n", [prompt(1), win(1)], 0),
    ("plus sign",
     f"+{N}\n", [prompt(1), win(1)], 0),
    ("leading zeros, more than any integer has digits",
     f"{'0' * 40}{N}\n", [prompt(1), win(1)], 0),
    ("0, -0 and negatives are too small and count",
     f"0\n-0\n-7\n{N}\n",
     [prompt(1), SMALL, prompt(2), SMALL, prompt(3), SMALL, prompt(4), win(4)], 0),
    ("151 and the 32-bit limits",
     f"151\n2147483647\n-2147483648\n{N}\n",
     [prompt(1), LARGE, prompt(2), LARGE, prompt(3), SMALL, prompt(4), win(4)], 0),
    ("beyond 32 and 64 bits by true value, never wrapped onto the hidden number",
     f"2147483648\n-2147483649\n{N + 2**32}\n{N - 2**32}\n{N + 2**64}\n{N - 2**64}\n{N}\n",
     [prompt(1), LARGE, prompt(2), SMALL, prompt(3), LARGE, prompt(4), SMALL, prompt(5), LARGE,
      prompt(6), SMALL, prompt(7), win(7)], 0),
    ("a number ends where the digits end; the rest is read next",
     f"{N - 1}abc\n{N}\n", [prompt(1), SMALL, prompt(2), BAD, win(2)], 0),
    ("a sign right after a number starts the next one",
     f"{N + 1}-{N}\n{N}\n", [prompt(1), LARGE, prompt(2), SMALL, prompt(3), win(3)], 0),
    ("bad text drops the rest of its line, numbers too",
     f"abc {N}\n{N - 1}\n", [prompt(1), BAD, SMALL, prompt(2), END], 1),
    ("end of input at once",
     "", [prompt(1), END], 1),
    ("end of input after guesses",
     f"{N - 1}\n{N + 1}\n", [prompt(1), SMALL, prompt(2), LARGE, prompt(3), END], 1),
    ("end of input after bad text",
     "abc\n", [prompt(1), BAD, END], 1),
    ("end of input inside bad text",
     "abc", [prompt(1), BAD, END], 1),
    ("end of input after a lone sign",
     "-", [prompt(1), BAD, END], 1),
    ("a win on the last line without a line end",
     f"{N - 1}\n{N}", [prompt(1), SMALL, prompt(2), win(2)], 0),
]

# Text that is not a number. Each is refused with BAD and costs no attempt.
BAD_TEXTS = ["abc", "x", "+", "-", "--5", "+-5", "- 5", ".5", "\0", f"\0\0\0{N}", "\x1b[A",
             "zolw", "\u017c\u00f3\u0142w", "\u0665", "x" * 10000]


class Transcripts(unittest.TestCase):
    """Whole runs on piped input: every byte written and the exit status."""

    def check(self, typed, lines, status, args=()):
        out, err, code = run([*COMMAND, *args], typed.encode("utf-8"), env=pinned())
        self.assertEqual(out.decode("latin-1"), transcript(lines).decode("ascii"))
        self.assertEqual(err, b"")
        self.assertEqual(code, status)

    def test_cases(self):
        for name, typed, lines, status in CASES:
            with self.subTest(name):
                self.check(typed, lines, status)

    def test_bad_text(self):
        for bad in BAD_TEXTS:
            with self.subTest(bad[:20]):
                self.check(f"{bad}\n{N}\n", [prompt(1), BAD, win(1)], 0)

    def test_arguments_are_ignored(self):
        self.check(f"{N}\n", [prompt(1), win(1)], 0, args=("--help", "7", "-"))


if __name__ == "__main__":
    unittest.main()
