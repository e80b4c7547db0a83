"""Black-box tests of the built game. ZGADYWANKA names the executable."""

import calendar
import ctypes
import datetime
import functools
import os
import select
import signal
import subprocess
import tempfile
import time
import unittest

from player import (BAD, END, EVERY_NUMBER, GAME, HEAD, LARGE, PINNED, PRESS_ENTER, SMALL,
                    WRITE_FAILED, Player, end, hidden_number, peak_kib, pinned, prompt, run,
                    transcript, win)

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


@functools.lru_cache(maxsize=None)
def hidden():
    """The hidden number at the pinned second, found once by playing."""
    return hidden_number()


def typed(template):
    n = hidden()
    for bits in (32, 64):
        template = (template.replace(f"{{N+2^{bits}}}", str(n + 2**bits))
                    .replace(f"{{2^{bits}-N}}", str(2**bits - n)))
    return (template.replace("{N}", str(n)).replace("{lo}", str(n - 1)).replace("{hi}", str(n + 1))
            .encode("utf-8"))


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


class LivePipes(unittest.TestCase):
    """Every line can be read before the next input is sent."""

    def test_bisection_on_the_real_clock_wins(self):
        with Player([GAME]) as player:
            _, attempts = player.bisect()
            self.assertLessEqual(attempts, 8)
            self.assertEqual(player.finish(), (b"", b"", 0))

    def test_two_numbers_on_one_line_answer_two_prompts(self):
        n = hidden()
        with Player([GAME], env=pinned()) as player:
            self.assertEqual(player.lines(3), HEAD + [prompt(1)])
            player.send(f"{n - 1} {n + 1}")
            self.assertEqual(player.lines(4), [SMALL, prompt(2), LARGE, prompt(3)])
            player.send(str(n))
            self.assertEqual(player.line(), win(3))
            self.assertEqual(player.finish(), (b"", b"", 0))

    def test_refusal_is_seen_before_more_input(self):
        with Player([GAME], env=pinned()) as player:
            self.assertEqual(player.lines(3), HEAD + [prompt(1)])
            player.send("abc")
            self.assertEqual(player.line(), BAD)
            player.send(str(hidden()))
            self.assertEqual(player.line(), win(1))
            self.assertEqual(player.finish(), (b"", b"", 0))


class Draw(unittest.TestCase):
    """The hidden number is the generator's first value % 150 + 1, seeded with
    the clock in whole seconds."""

    def test_same_second_same_number(self):
        self.assertEqual(hidden_number(PINNED), hidden_number(PINNED))

    def test_draw_follows_the_c_library_generator(self):
        libc = ctypes.CDLL(None)  # the C library the game runs on

        def draw(second):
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


class Terminal(unittest.TestCase):
    """On a terminal a won game waits for Enter before it exits."""

    def setUp(self):
        self.master, slave = os.openpty()
        self.proc = subprocess.Popen([GAME], stdin=slave, stdout=slave, stderr=slave, env=pinned())
        os.close(slave)
        self.screen = b""

    def tearDown(self):
        end(self.proc)
        os.close(self.master)

    def wait_for(self, text, timeout=20):
        deadline = time.monotonic() + timeout
        while text.encode() not in self.screen:
            ready, _, _ = select.select([self.master], [], [], max(deadline - time.monotonic(), 0))
            self.assertTrue(ready, f"{text!r} not shown; screen: {self.screen!r}")
            try:
                self.screen += os.read(self.master, 65536)
            except OSError:  # the terminal closed: the game has ended
                self.fail(f"{text!r} not shown; screen: {self.screen!r}")

    def type(self, keys):
        os.write(self.master, keys.encode())

    def assert_waits_then_ends_on(self, keys):
        self.wait_for(PRESS_ENTER)
        time.sleep(0.5)
        self.assertIsNone(self.proc.poll(), "the game did not wait for Enter")
        self.type(keys)
        self.assertEqual(self.proc.wait(timeout=20), 0)

    def test_pause_waits_for_enter(self):
        self.wait_for(prompt(1))
        self.type(f"{hidden()}\n")
        self.wait_for(win(1))
        self.assert_waits_then_ends_on("\n")

    def test_rest_of_winning_line_does_not_end_the_wait(self):
        self.wait_for(prompt(1))
        self.type(f"{hidden()} and more\n")
        self.assert_waits_then_ends_on("\n")

    def test_enter_typed_ahead_does_not_end_the_wait(self):
        self.wait_for(prompt(1))
        self.type(f"{hidden()}\n\n\n")
        self.assert_waits_then_ends_on("\n")

    def test_end_of_input_ends_the_wait(self):
        self.wait_for(prompt(1))
        self.type(f"{hidden()}\n")
        self.assert_waits_then_ends_on("\x04")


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


class WriteErrors(unittest.TestCase):
    """Output that cannot be written ends the game at once with status 2 and
    one line on standard error, never with the status of a game played."""

    def test_output_that_cannot_be_written(self):
        def close_output():
            os.close(1)

        # The clock is not pinned here: libfaketime's own files would take the
        # closed descriptor. Every number from 1 to 150 wins whatever was drawn.
        for name, output, typed_in in [
                ("full disk, a winning game", "/dev/full", EVERY_NUMBER),
                ("full disk, input ends", "/dev/full", b""),
                ("closed output, a winning game", None, EVERY_NUMBER),
                ("closed output, input ends", None, b"")]:
            with self.subTest(name), open(output or os.devnull, "wb") as stdout:
                done = subprocess.run([GAME], input=typed_in, stdout=stdout,
                                      stderr=subprocess.PIPE, timeout=60, check=False,
                                      preexec_fn=None if output else close_output)
                self.assertEqual((done.stderr, done.returncode),
                                 (WRITE_FAILED.encode() + b"\n", 2))

    def test_broken_pipe_with_its_signal_ignored(self):
        for name, guess in [("mid-game", "{lo}"), ("at the win", "{N}")]:
            with self.subTest(name), Player([GAME], env=pinned(), restore_signals=False) as player:
                self.assertEqual(player.lines(3), HEAD + [prompt(1)])
                player.proc.stdout.close()
                player.send(typed(guess).decode())
                self.assertEqual(player.proc.wait(timeout=20), 2)
                self.assertEqual(player.proc.stderr.read(), WRITE_FAILED.encode() + b"\n")

    def test_broken_pipe_ends_the_game_by_its_signal(self):
        with Player([GAME], env=pinned()) as player:
            self.assertEqual(player.lines(3), HEAD + [prompt(1)])
            player.proc.stdout.close()
            player.send(str(hidden() - 1))
            self.assertEqual(player.proc.wait(timeout=20), -signal.SIGPIPE)


if __name__ == "__main__":
    unittest.main()
