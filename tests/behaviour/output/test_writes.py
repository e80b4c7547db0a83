"""Every line the game writes reaches standard output in one system call of
its own (write, or writev as musl writes), as strace sees it: the greeting
and the empty line after it, each prompt and answer, the refusal of text
that is no number, the win, and the line that ends a game whose input ran
out. So whoever reads the game through a pipe never waits on half a line,
and a line costs one system call, as bench/bench.py counts too. Guards a line
written in pieces (a prompt apart from its number) and lines held back and
written together.

It runs wherever the program's own system calls can be seen: the native
programs, the static Linux programs under qemu-user, which makes each of
the program's calls as one of its own, and the installed Debian package.
Not the Windows programs, whose writes Wine makes through its own server
and console, nor the web build, whose module makes no system call: the page
and Node write for it (tests/CMakeLists.txt)."""

import unittest

from player import COMMAND, EVERY_NUMBER, needs, write_calls

needs("ZGADYWANKA", tools=("strace",))


class Writes(unittest.TestCase):

    def test_one_write_a_line(self):
        for name, data in [("a won game, with bad text and a blank line first",
                            b"abc\n\n" + EVERY_NUMBER),
                           ("input that ends, several numbers on a line", b"0 151 +5\n-7\n")]:
            with self.subTest(name):
                out, calls = write_calls(COMMAND, data)
                self.assertGreater(len(calls), 4)
                self.assertEqual(b"".join(calls), out, "what strace saw is what was written")
                for call in calls:
                    self.assertEqual((call.count(b"\n"), call[-1:]), (1, b"\n"), call)


if __name__ == "__main__":
    unittest.main()
