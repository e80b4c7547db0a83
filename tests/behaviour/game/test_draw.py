"""The draw of the hidden number, checked against the C library's own generator:
it equals srand(time), rand() % 150 + 1, over two hundred pinned seconds and
the seconds that draw 1 and 150. Guards an off-by-one range or another seed.
A program on glibc is checked against this machine's glibc; the static Linux
programs, on musl, and the web build, on wasi-libc, whose generator is
musl's, against musl's."""

import calendar
import ctypes
import datetime
import os
import time
import unittest

from player import PINNED, hidden_number, needs

needs("ZGADYWANKA", "ZGADYWANKA_GLIBC", faketime=True)
GLIBC = os.environ["ZGADYWANKA_GLIBC"] == "1"


class Draw(unittest.TestCase):
    """The hidden number is the generator's first value % 150 + 1, seeded with
    the clock in whole seconds."""

    def test_same_second_same_number(self):
        self.assertEqual(hidden_number(PINNED), hidden_number(PINNED))

    def test_draw_follows_the_c_library_generator(self):
        libc = ctypes.CDLL(None)  # this machine's glibc

        def draw(second):
            if not GLIBC:
                # musl's rand(): srand(s) sets a 64-bit state to s - 1, and
                # each call steps it as an LCG and gives its top 31 bits.
                state = (6364136223846793005 * (second - 1) + 1) % 2**64
                return (state >> 33) % 150 + 1
            libc.srand(ctypes.c_uint(second))
            return libc.rand() % 150 + 1

        start = calendar.timegm(time.strptime(PINNED, "%Y-%m-%d %H:%M:%S"))
        seconds = list(range(start, start + 200))
        # Seconds that draw the two ends of the range, 1 and 150, too.
        for edge in (1, 150):
            seconds.append(next(s for s in range(start, start + 10**6) if draw(s) == edge))
        for second in seconds:
            when = datetime.datetime.fromtimestamp(second, datetime.timezone.utc)
            with self.subTest(when=when):
                self.assertEqual(hidden_number(when.strftime("%Y-%m-%d %H:%M:%S")), draw(second))


if __name__ == "__main__":
    unittest.main()
