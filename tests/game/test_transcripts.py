"""Whole runs of the game on piped input: every byte it writes and its exit status."""

import unittest

from player import (BAD, END, GAME, LARGE, SMALL, needs, pinned, prompt, run, transcript, typed,
                    win)

needs("ZGADYWANKA", faketime=True)

# What the player types, with {N} standing for the hidden number, {lo} and
# {hi} for N-1 and N+1, and {N+2^32}, {2^64-N} and the like for those sums;
# then every line the game writes after HEAD, and the exit status.
# The clock is frozen, so N is the same in every run.
CASES = [
    ("first guess wins",
     "{N}\n", [prompt(1), win(1)], 0),
    ("too small, too large, then right",
     "{lo}\n{hi}\n{N}\n", [prompt(1), SMALL, prompt(2), LARGE, prompt(3), win(3)], 0),
    ("several numbers on one line answer successive prompts",
     "{lo} {hi}\t{N}\n", [prompt(1), SMALL, prompt(2), LARGE, prompt(3), win(3)], 0),
    ("blank lines, tabs and CR LF are no attempt",
     "\n\n \t\r\n\r\n  {N}\r\n", [prompt(1), win(1)], 0),
    ("plus sign",
     "+{N}\n", [prompt(1), win(1)], 0),
    ("leading zeros, more than any integer has digits",
     "0000000000000000000000000000000000000000{N}\n", [prompt(1), win(1)], 0),
    ("0, -0 and negatives are too small and count",
     "0\n-0\n-7\n{N}\n", [prompt(1), SMALL, prompt(2), SMALL, prompt(3), SMALL, prompt(4), win(4)], 0),
    ("151 and the 32-bit limits",
     "151\n2147483647\n-2147483648\n{N}\n",
     [prompt(1), LARGE, prompt(2), LARGE, prompt(3), SMALL, prompt(4), win(4)], 0),
    ("beyond 32 and 64 bits by true value, never wrapped onto the hidden number",
     "2147483648\n-2147483649\n{N+2^32}\n-{2^32-N}\n{N+2^64}\n-{2^64-N}\n{N}\n",
     [prompt(1), LARGE, prompt(2), SMALL, prompt(3), LARGE, prompt(4), SMALL, prompt(5), LARGE,
      prompt(6), SMALL, prompt(7), win(7)], 0),
    ("a number ends where the digits end; the rest is read next",
     "{lo}abc\n{N}\n", [prompt(1), SMALL, prompt(2), BAD, win(2)], 0),
    ("a sign right after a number starts the next one",
     "{hi}-{N}\n{N}\n", [prompt(1), LARGE, prompt(2), SMALL, prompt(3), win(3)], 0),
    ("bad text drops the rest of its line, numbers too",
     "abc {N}\n{lo}\n", [prompt(1), BAD, SMALL, prompt(2), END], 1),
    ("end of input at once",
     "", [prompt(1), END], 1),
    ("end of input after guesses",
     "{lo}\n{hi}\n", [prompt(1), SMALL, prompt(2), LARGE, prompt(3), END], 1),
    ("end of input after bad text",
     "abc\n", [prompt(1), BAD, END], 1),
    ("end of input inside bad text",
     "abc", [prompt(1), BAD, END], 1),
    ("end of input after a lone sign",
     "-", [prompt(1), BAD, END], 1),
    ("a win on the last line without a line end",
     "{lo}\n{N}", [prompt(1), SMALL, prompt(2), win(2)], 0),
]

# Text that is not a number. Each is refused with BAD and costs no attempt.
BAD_TEXTS = ["abc", "x", "+", "-", "--5", "+-5", "- 5", ".5", "\0", "\0\0\0{N}", "\x1b[A",
             "zolw", "\u017c\u00f3\u0142w", "\u0665", "x" * 10000]


class Transcripts(unittest.TestCase):
    """Whole runs on piped input: every byte written and the exit status."""

    def check(self, template, lines, status, args=()):
        out, err, code = run([GAME, *args], typed(template), env=pinned())
        self.assertEqual(out.decode("latin-1"), transcript(lines).decode("ascii"))
        self.assertEqual(err, b"")
        self.assertEqual(code, status)

    def test_cases(self):
        for name, template, lines, status in CASES:
            with self.subTest(name):
                self.check(template, lines, status)

    def test_bad_text(self):
        for bad in BAD_TEXTS:
            with self.subTest(bad[:20]):
                self.check(bad + "\n{N}\n", [prompt(1), BAD, win(1)], 0)

    def test_arguments_are_ignored(self):
        self.check("{N}\n", [prompt(1), win(1)], 0, args=("--help", "7", "-"))


if __name__ == "__main__":
    unittest.main()
