"""Randomized hostile input, with fixed seeds: the game must stay sane whatever it is fed.

400 inputs made from numbers, bad text, signs, digit runs, NUL bytes, CR, tabs
and blank lines, cut anywhere; all run every time, and each transcript is
checked for what a player would see. Guards a hang, a crash, a prompt out of
order."""

import random
import unittest

from player import (BAD, COMMAND, END, HEAD, LARGE, SMALL, hidden_number, needs, pinned, prompt,
                    run, win)

needs("ZGADYWANKA", faketime=True)

RUNS = 400  # fixed seeds 0 .. RUNS-1, every one of them run every time


def pieces(rng, n):
    """Kinds of input a player, a script or a broken terminal may send."""
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(10, 3000)))
    return [
        str(n), f"+{n}", "0" * rng.randint(1, 40) + str(n), str(n - 1), str(n + 1),
        str(rng.randint(-10**6, 10**6)), str(rng.randint(-1, 151)), "0", "-0",
        digits, "-" + digits, "+" + digits,
        "+", "-", "--", "++", "+-", "-+5", "--5",
        "abc", "x", ".5", "5.5", "1e3", "0x10", "\0", "\0\0\0", "\x1b[A", "\u017c\u00f3\u0142w",
        "\x7f", "\x04", "\x1a",
        "", " ", "\t", "\r", "\n", "\r\n", "\n\n\n", "\v\f",
    ]


def hostile_input(seed, n):
    rng = random.Random(seed)
    glue = ["", " ", "\t", "\n", "\r\n", "\n\n", "\r"]
    parts = []
    for _ in range(rng.randint(0, 30)):
        parts.append(rng.choice(pieces(rng, n)))
        parts.append(rng.choice(glue))
    data = "".join(parts).encode("utf-8")
    return data[:rng.randint(0, len(data))]  # cut off at any point


def check_transcript(out, status):
    """What a player expects to see; returns a complaint, or None."""
    if status not in (0, 1):
        return f"exit status {status}"
    try:
        text = out.decode("ascii")
    except UnicodeDecodeError:
        return "output is not ASCII"
    if not text.endswith("\n"):
        return "output does not end with a whole line"
    lines = text[:-1].split("\n")
    if lines[:2] != HEAD:
        return "no greeting and empty line first"
    at, attempt = 2, 0
    while True:
        attempt += 1
        if at >= len(lines) or lines[at] != prompt(attempt):
            return f"prompt {attempt} missing where line {at} is"
        at += 1
        while at < len(lines) and lines[at] == BAD:
            at += 1
        if at >= len(lines):
            return f"attempt {attempt} got no answer"
        answer, at = lines[at], at + 1
        if answer in (SMALL, LARGE):
            continue
        if answer == win(attempt) and status == 0 or answer == END and status == 1:
            return None if at == len(lines) else f"lines after the last answer: {lines[at:]}"
        return f"attempt {attempt} answered {answer!r} with exit status {status}"


class Hostile(unittest.TestCase):

    def test_random_hostile_input(self):
        n = hidden_number()
        wins = ends = 0
        for seed in range(RUNS):
            data = hostile_input(seed, n)
            out, err, status = run(COMMAND, data, timeout=30, env=pinned())
            complaint = check_transcript(out, status)
            if err:
                complaint = f"stderr: {err[:200]!r}"
            self.assertIsNone(complaint, f"seed {seed}, input {data[:300]!r}")
            wins, ends = wins + (status == 0), ends + (status == 1)
        # Both endings must have been exercised, or the inputs are too tame.
        self.assertGreater(wins, 10)
        self.assertGreater(ends, 10)
        print(f"{RUNS} runs: {wins} won, {ends} ended without a win")


if __name__ == "__main__":
    unittest.main()
