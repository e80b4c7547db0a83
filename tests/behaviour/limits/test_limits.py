"""Memory and length: huge lines keep memory flat, long games end."""

import tempfile
import unittest

from player import BAD, END, GAME, LARGE, SMALL, needs, peak_kib, prompt, run, transcript

needs("ZGADYWANKA", tools=("time",))


class Limits(unittest.TestCase):
    """Huge lines keep memory flat; long games end."""

    MIB = 1 << 20

    def peak_on(self, data):
        """Peak memory in KiB of one run on `data`, and its stdout."""
        with tempfile.NamedTemporaryFile() as source:
            source.write(data)
            source.flush()
            return peak_kib([GAME], source.name)

    def test_huge_lines_keep_memory_flat(self):
        baseline, _ = self.peak_on(b"")
        for name, data, lines in [
                ("64 MiB of letters", b"a" * (64 * self.MIB) + b"\n", [prompt(1), BAD, END]),
                ("64 MiB of digits", b"7" * (64 * self.MIB) + b"\n",
                 [prompt(1), LARGE, prompt(2), END])]:
            with self.subTest(name):
                peak, out = self.peak_on(data)
                self.assertEqual(out, transcript(lines))
                self.assertLess(peak - baseline, 2048, f"peak {peak} KiB against {baseline} KiB")

    def test_many_wrong_guesses_then_end_of_input(self):
        count = 200_000
        out, err, code = run([GAME], b"0\n" * count, timeout=120)
        lines = out.decode("ascii").split("\n")
        self.assertEqual(code, 1)
        self.assertEqual(err, b"")
        self.assertEqual(lines[-3:], [prompt(count + 1), END, ""])
        self.assertEqual(lines.count(SMALL), count)


if __name__ == "__main__":
    unittest.main()
