"""Plays the built game as a black box: its texts, one-shot runs and a live player."""

import os
import select
import shlex
import shutil
import subprocess
import time

GAME = os.environ.get("ZGADYWANKA", "")
# How to start the game: through an emulator (Wine) for a cross-built program.
COMMAND = shlex.split(os.environ.get("ZGADYWANKA_EMULATOR", "").replace(";", " ")) + [GAME]
PINNED = "2026-03-01 12:00:00"  # the clock every reproducible run is frozen at

GREETING = "Witaj, pomyslalem liczbe 1...150!!!"
SMALL = "Za malo..."
LARGE = "za duzo..."
BAD = "To nie jest liczba. Podaj liczbe calkowita."
END = "Koniec danych - gra konczy sie bez wygranej."
PRESS_ENTER = "Nacisnij Enter, aby zakonczyc..."


HEAD = [GREETING, ""]  # every transcript starts with the greeting and one empty line


def prompt(k):
    return f"Sprobuj ja zgadnac!! (to twoja {k} proba) :"


def win(k):
    return f"Udalo sie, wygrywasz w {k} probie !!!"


def transcript(lines, newline="\n"):
    """The exact bytes of a run that writes HEAD and then `lines`."""
    return "".join(line + newline for line in HEAD + lines).encode("ascii")


def tool(name):
    """Path of a required tool; a missing one fails the test instead of skipping it."""
    path = shutil.which(name)
    if path is None:
        raise RuntimeError(f"{name} is required by the tests but is not installed")
    return path


def pinned(command, when=PINNED):
    """The command with the clock frozen at `when`, so the hidden number repeats."""
    return [tool("faketime"), "-f", when] + command


def run(command, data, timeout=60):
    """Runs the game once on `data` (bytes); returns (stdout, stderr, status)."""
    done = subprocess.run(command, input=data, capture_output=True, timeout=timeout, check=False)
    return done.stdout, done.stderr, done.returncode


class Player:
    """Talks to a running game over live pipes, one line at a time.

    Every line read must end in `newline` (CR LF for a Windows build), and
    nothing is sent before the line the test waits for has arrived.
    """

    def __init__(self, command, newline=b"\n", timeout=20):
        self.newline = newline
        self.timeout = timeout
        self.pending = b""
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def line(self):
        """The next whole line the game writes, without its line end."""
        deadline = time.monotonic() + self.timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.proc.stdout], [], [], max(left, 0))
            if not ready:
                raise AssertionError(f"no whole line within {self.timeout}s; got {self.pending!r}")
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise AssertionError(f"output ended inside a line: {self.pending!r}")
            self.pending += chunk
        raw, self.pending = self.pending.split(b"\n", 1)
        raw += b"\n"
        if not raw.endswith(self.newline) or raw[:-len(self.newline)].endswith(b"\r"):
            raise AssertionError(f"line {raw!r} does not end in {self.newline!r}")
        return raw[:-len(self.newline)].decode("ascii")

    def send(self, text):
        self.proc.stdin.write(text.encode("ascii") + self.newline)
        self.proc.stdin.flush()

    def finish(self):
        """Closes the game's input; returns (rest of its output, its stderr, status)."""
        out, err = self.proc.communicate(timeout=self.timeout)
        return self.pending + out, err, self.proc.returncode

    def bisect(self):
        """Plays a whole game by halving, checking each line as it comes.

        Returns (hidden number, attempts). The game must be at its start.
        """
        assert self.line() == GREETING
        assert self.line() == ""
        low, high, attempt = 1, 150, 0
        while True:
            attempt += 1
            assert self.line() == prompt(attempt)
            guess = (low + high) // 2
            self.send(str(guess))
            answer = self.line()
            if answer == win(attempt):
                return guess, attempt
            if answer == SMALL:
                low = guess + 1
            elif answer == LARGE:
                high = guess - 1
            else:
                raise AssertionError(f"unexpected answer {answer!r} to {guess}")
            assert low <= high, "the answers contradict each other"


def hidden_number(when=PINNED):
    """The number the game draws with the clock frozen at `when`, found by playing."""
    player = Player(pinned([GAME], when))
    number, _ = player.bisect()
    player.finish()
    return number
