"""Memory and length: huge lines keep memory flat, long games end.

64 MiB lines keep memory within 2 MiB (8 MiB for the web build, whose peak
is Node's); 200,000 wrong guesses are each answered and counted, and the
game then ends at the end of input. Guards memory that grows with input, and
a long game that stalls or loses count. The attempt counter stops at INT_MAX
rather than overflow; reaching it takes 2^31 piped guesses, far more than a
test can play (bench/bench.py prints their rate), so that guard is left
untested."""

import tempfile
import unittest

from player import BAD, COMMAND, END, LARGE, SMALL, WEB, needs, peak_kib, prompt, run, transcript

needs("ZGADYWANKA", tools=("time",))


class Limits(unittest.TestCase):
    """Huge lines keep memory flat; long games end."""

    MIB = 1 << 20

    def peak_on(self, data):
        """Peak memory in KiB of one run on `data`, and its stdout."""
        with tempfile.NamedTemporaryFile() as source:
            source.write(data)
            source.flush()
            return peak_kib(COMMAND, source.name)

    def test_huge_lines_keep_memory_flat(self):
        # The web build's peak is Node's, whose own memory moves by a few MiB
        # from run to run; a module that kept the line would still grow by 64.
        margin = 8192 if WEB else 2048
        baseline, _ = self.peak_on(b"")
        for name, data, lines in [
                ("64 MiB of letters", b"a" * (64 * self.MIB) + b"\n", [prompt(1), BAD, END]),
                ("64 MiB of digits", b"7" * (64 * self.MIB) + b"\n",
                 [prompt(1), LARGE, prompt(2), END])]:
            with self.subTest(name):
                peak, out = self.peak_on(data)
                self.assertEqual(out, transcript(lines))
                self.assertLess(peak - baseline, margin, f"peak {peak} KiB against {baseline} KiB")

    def test_many_wrong_guesses_then_end_of_input(self):
        count = 200_000
        out, err, code = run(COMMAND, b"0\n" * count, timeout=120)
        lines = out.decode("ascii").split("\n")
        self.assertEqual(code, 1)
        self.assertEqual(err, b"")
        self.assertEqual(lines[-3:], [prompt(count + 1), END, ""])
        self.assertEqual(lines.count(SMALL), count)


if __name__ == "__main__":
    unittest.main()
