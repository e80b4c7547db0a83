"""Plays the built game as a black box: its texts, one-shot runs and a live player.

The benchmark uses the same helpers (tools, peak memory).
"""

import functools
import glob
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

import faketime

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the project's sources
GAME = os.environ.get("ZGADYWANKA", "")
# How to start the game: through an emulator (Wine, qemu-user, Node with the
# page's system layer) for a cross-built program.
# The emulator is a CMake list, so its arguments are separated by ";".
EMULATOR = [part for part in os.environ.get("ZGADYWANKA_EMULATOR", "").split(";") if part]
COMMAND = EMULATOR + [GAME]
# The web build, a WebAssembly module that Node runs on the page's own
# system layer (cmake/emulators/wasm32-wasi.mjs, web/wasi.js). It differs from the console programs on
# purpose in one way: it has no closing wait. (It draws with wasi-libc's
# generator, which is musl's, as the static Linux programs do.) WebAssembly
# has no signals either, so a broken pipe is a failed write there.
WEB = GAME.endswith(".wasm")
PINNED = "2026-03-01 12:00:00"  # the clock every reproducible run is frozen at (UTC)

GREETING = "Witaj, pomyslalem liczbe 1...150!!!"
SMALL = "Za malo..."
LARGE = "za duzo..."
BAD = "To nie jest liczba. Podaj liczbe calkowita."
END = "Koniec danych - gra konczy sie bez wygranej."
PRESS_ENTER = "Nacisnij Enter, aby zakonczyc..."
WRITE_FAILED = "Nie mozna pisac na standardowe wyjscie - gra przerwana."
READ_FAILED = "Nie mozna czytac ze standardowego wejscia - gra przerwana."

HEAD = [GREETING, ""]  # every transcript starts with the greeting and one empty line


def prompt(k):
    return f"Sprobuj ja zgadnac!! (to twoja {k} proba) :"


def win(k):
    return f"Udalo sie, wygrywasz w {k} probie !!!"


def transcript(lines, newline="\n"):
    """The exact bytes of a run that writes HEAD and then `lines`."""
    return "".join(line + newline for line in HEAD + lines).encode("ascii")


SETUP = ("install what the tests need: `apt-get build-dep ./` for a Linux build, "
         "`.ci/install --web` for the web build, `.ci/install` for the others "
         "(see HACKING.md)")


def needs(*settings, tools=(), faketime=False):
    """Checks, once and before any test runs, what a test module needs: the
    settings CTest gives it, its tools, and libfaketime. A module run by hand
    without one of them stops with one line that names it."""
    for name in settings:
        if not os.environ.get(name):
            sys.exit(f"{name} is not set: run the tests with ctest, which sets it "
                     f"(see HACKING.md to run a module by hand)")
    for name in tools:
        tool(name)
    if faketime:
        faketime_library()
        if EMULATOR and "program interpreter" not in subprocess.run(
                [tool("readelf"), "-l", EMULATOR[0]], capture_output=True, text=True,
                check=False).stdout:
            sys.exit(f"{EMULATOR[0]} is statically linked: no preloaded library can pin the "
                     "clock it reads for the game. Play this build where it is not, as on "
                     "Debian 12 (see HACKING.md)")


def tool(name):
    """Path of a required tool; a missing one stops the run instead of skipping a test."""
    path = shutil.which(name)
    if path is None:
        sys.exit(f"{name} is not installed: {SETUP}")
    return path


def faketime_library():
    """libfaketime, which pins the clock when preloaded into the game or the
    emulator that starts it (tests/faketime.py chooses it). Unlike the
    faketime wrapper, it is not upset by what a killed run left in /dev/shm."""
    started = shutil.which(COMMAND[0]) if COMMAND[0] else sys.executable
    found = faketime.library(started)
    if found is None:
        sys.exit(f"libfaketime is not installed: {SETUP}")
    return found


def pinned(when=PINNED):
    """An environment with the clock frozen at `when` (UTC), so the hidden number repeats.

    It is given to the game itself, or to the emulator that runs it and reads
    the clock for it: a wrapper that loads libfaketime and then starts the
    game would leave the library's files in /dev/shm behind.
    """
    return dict(os.environ, LD_PRELOAD=faketime_library(), FAKETIME=when, TZ="UTC")


def end(proc):
    """Ends a game that may still run, and removes what libfaketime kept in
    /dev/shm for it (tests/faketime.py says why)."""
    if proc.poll() is None:
        proc.kill()
        proc.wait()
    faketime.clean(faketime.left([proc.pid]))


def end_all_since(started, timeout=20):
    """Removes what libfaketime kept in /dev/shm for processes that a test
    started through others (a terminal and the game in it, launched from a
    menu) since `started` (time.time()), once they have ended, within
    `timeout` seconds: `end` knows only the process it started. A process
    still running by then (one of another test that has taken a freed id,
    say) keeps its files."""
    files = faketime.left(since=started)
    end_at = time.monotonic() + timeout
    while any(faketime.running(pid) for pid in files.values()) and time.monotonic() < end_at:
        time.sleep(0.2)
    faketime.clean(files)


def deadline(timeout, failure):
    """The tests' one deadline loop: yields the seconds left, again and again,
    until `timeout` seconds have passed, then fails the test with the text
    `failure()` gives, made then so that it can show what was seen by then."""
    end_at = time.monotonic() + timeout
    while (left := end_at - time.monotonic()) > 0:
        yield left
    raise AssertionError(f"not within {timeout}s: {failure()}")


def poll(check, timeout, failure):
    """Calls `check()` five times a second until it gives a true value, and
    returns that; fails as `deadline` does."""
    for _ in deadline(timeout, failure):
        found = check()
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError("unreachable")  # deadline() ends by raising


def run(command, data, timeout=60, **options):
    """Runs the game once on `data` (bytes); returns (stdout, stderr, status)."""
    with subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, **options) as proc:
        try:
            out, err = proc.communicate(data, timeout=timeout)
        finally:
            end(proc)
    return out, err, proc.returncode


def write_calls(command, data):
    """What `command` writes to standard output for `data` (bytes), and the
    bytes of each write call, in order, as strace sees them: write's one
    string, or those of writev's pieces (musl writes a line so)."""
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace")
        out, _, _ = run([tool("strace"), "-f", "-qq", "-e", "trace=write,writev", "-e",
                         "signal=none", "-xx", "-s", "65536", "-o", trace] + command, data)
        with open(trace) as f:
            calls = re.findall(r"^(?:\d+ +)?writev?\(1, (.*)$", f.read(), re.M)
    return out, [bytes.fromhex("".join(re.findall(r'"((?:\\x[0-9a-f]{2})*)"', call))
                               .replace("\\x", "")) for call in calls]


def peak_kib(command, source):
    """Peak resident memory in KiB of one run on the file `source`, and its stdout."""
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "peak")
        with open(source, "rb") as stdin:
            done = subprocess.run([tool("time"), "-f", "%M", "-o", report, *command], stdin=stdin,
                                  capture_output=True, timeout=300, check=False)
        with open(report) as f:
            return int(f.read().split()[-1]), done.stdout


class Player:
    """Plays a running game as a black box through pexpect, which Debian ships:
    over live pipes, a line at a time, or on a pseudo-terminal, as a player
    at a keyboard sees it (`terminal`; standard output may then go elsewhere,
    `stdout`). Every line read over pipes must end in `newline` (CR LF for a
    Windows build), and nothing is sent before the line the test waits for
    has arrived. Used in a `with` block, which ends the game whatever happens
    in the test.
    """

    def __init__(self, command, newline=b"\n", timeout=20, terminal=False, stdout=None,
                 **options):
        try:
            from pexpect import fdpexpect  # only here: most modules play no live game
        except ImportError:
            raise SystemExit(f"Python's pexpect is not installed for {sys.executable}: "
                             f"{SETUP}") from None
        self.newline = newline
        self.timeout = timeout
        self.screen = io.BytesIO()  # all the game has shown, on a terminal
        self.terminal = None
        if terminal:
            self.terminal, slave = os.openpty()
            self.proc = subprocess.Popen(command, stdin=slave, stdout=stdout or slave,
                                         stderr=slave, **options)
            os.close(slave)
            source = self.terminal
        else:
            self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, **options)
            source = self.proc.stdout.fileno()
        self.child = fdpexpect.fdspawn(source, timeout=timeout)
        self.child.logfile_read = self.screen

    def __enter__(self):
        return self

    def __exit__(self, *_):
        end(self.proc)
        if self.terminal is not None:
            os.close(self.terminal)
        for pipe in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                if pipe:
                    pipe.close()
            except BrokenPipeError:  # the game is gone; nothing is left to send
                pass

    def expect(self, text, what):
        """Waits for `text` (bytes) to come next; fails saying what came instead."""
        import pexpect
        try:
            self.child.expect_exact(text)
        except pexpect.EOF:
            raise AssertionError(f"{what}: the output ended; it shows "
                                 f"{self.screen.getvalue()[-300:]!r}") from None
        except pexpect.TIMEOUT:
            raise AssertionError(f"not within {self.timeout}s: {what}; it shows "
                                 f"{self.screen.getvalue()[-300:]!r}") from None

    def line(self):
        """The next whole line the game writes, without its line end."""
        self.expect(b"\n", "a whole line")
        raw = self.child.before + b"\n"
        if not raw.endswith(self.newline) or raw[:-len(self.newline)].endswith(b"\r"):
            raise AssertionError(f"line {raw!r} does not end in {self.newline!r}")
        return raw[:-len(self.newline)].decode("ascii")

    def lines(self, count):
        return [self.line() for _ in range(count)]

    def send(self, text):
        """Sends a line over the pipe."""
        self.proc.stdin.write(text.encode("ascii") + self.newline)
        self.proc.stdin.flush()

    def wait_for(self, text):
        """Waits until the terminal shows `text` after what was waited for before."""
        self.expect(text.encode("ascii"), f"{text!r} shown")

    def type(self, keys):
        """Types `keys` at the terminal."""
        os.write(self.terminal, keys.encode("ascii"))

    def shown(self):
        """All the terminal has shown of a game that has ended, as its lines."""
        import pexpect
        self.child.expect(pexpect.EOF)
        return self.screen.getvalue().decode("ascii").replace("\r\n", "\n").split("\n")

    def finish(self):
        """Closes the game's input; returns (rest of its output, its stderr, status)."""
        out, err = self.proc.communicate(timeout=self.timeout)
        return self.child.buffer + out, err, self.proc.returncode

    def bisect(self):
        """Plays a whole game by halving, checking each line as it comes.

        Returns (hidden number, attempts). The game must be at its start.
        """
        assert self.lines(2) == HEAD

        def ask(attempt, guess):
            assert self.line() == prompt(attempt)
            self.send(str(guess))
            return self.line()

        return halving(ask)


def halving(ask):
    """Plays a game by halving the range: `ask(attempt, guess)` gives the game
    that guess at that attempt and returns its answer. Returns (hidden number,
    attempts); an answer that is no verdict, or answers that contradict each
    other, fail the test."""
    low, high, attempt = 1, 150, 0
    while True:
        attempt += 1
        guess = (low + high) // 2
        answer = ask(attempt, guess)
        if answer == win(attempt):
            return guess, attempt
        if answer == SMALL:
            low = guess + 1
        elif answer == LARGE:
            high = guess - 1
        else:
            raise AssertionError(f"unexpected answer {answer!r} to {guess}")
        assert low <= high, "the answers contradict each other"


def unreadable_inputs(folder):
    """Standard inputs that cannot be read, made in `folder`: each as what
    it is and a function that opens it, giving its descriptor."""
    return [("a folder", lambda: os.open(folder, os.O_RDONLY | os.O_DIRECTORY)),
            ("a file open for writing only",
             lambda: os.open(os.path.join(folder, "file"), os.O_WRONLY | os.O_CREAT))]


def halving_guesses(number):
    """The guesses the halving player types against the hidden `number`, for
    what plays by itself (desktop/screenshot.sh)."""
    typed = []

    def ask(attempt, guess):
        typed.append(guess)
        return win(attempt) if guess == number else SMALL if guess < number else LARGE
    halving(ask)
    return typed


# Every number from 1 to 150 in turn: the game wins at the attempt that equals
# its hidden number, which is all a test needs to find that number.
EVERY_NUMBER = "".join(f"{n}\n" for n in range(1, 151)).encode("ascii")


def hidden_number(when=PINNED):
    """The number the game draws with the clock frozen at `when`, found by playing."""
    out, _, status = run(COMMAND, EVERY_NUMBER, env=pinned(when))
    found = re.search(rb"wygrywasz w (\d+) probie", out)
    if status != 0 or not found:
        raise AssertionError(f"no number from 1 to 150 won at {when}: status {status}, "
                             f"last lines {out.splitlines()[-3:]!r}")
    return int(found.group(1))


@functools.lru_cache(maxsize=None)
def hidden():
    """The hidden number at the pinned second, found once by playing."""
    return hidden_number()


def package(suffix, into, *options):
    """Packages the build with CPack (given `options`) into the folder `into`;
    returns the path of the one package whose name ends in `suffix`."""
    done = subprocess.run([os.environ["CPACK_COMMAND"], "-B", into, "--config",
                           os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "CPackConfig.cmake"),
                           *options], capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise AssertionError(f"cpack failed:\n{done.stdout}{done.stderr}")
    made = [name for name in os.listdir(into) if name.endswith(suffix)]
    if len(made) != 1:
        raise AssertionError(f"cpack made {len(made)} packages ending in {suffix} in {into}, "
                             f"not one: {sorted(os.listdir(into))}")
    return os.path.join(into, made[0])


def archived_program(program):
    """Packages the build as its .tar.gz and writes the program it holds, as
    the archive ships it, to the path `program`."""
    with tempfile.TemporaryDirectory() as into:
        archive = package(".tar.gz", into, "-G", "TGZ")
        with tarfile.open(archive) as tar, open(program, "wb") as f:
            [member] = [m for m in tar.getmembers()
                        if m.name.endswith(f"/{os.environ['ZGADYWANKA_BINDIR']}/zgadywanka")]
            shutil.copyfileobj(tar.extractfile(member), f)
    os.chmod(program, 0o755)


def staged(root, *options):
    """Installs the build below `root` as into /usr, as a package would (with
    `options` for cmake --install); returns the installed /usr."""
    subprocess.run([os.environ["CMAKE_COMMAND"], "--install", os.environ["ZGADYWANKA_BUILD_DIR"],
                    "--prefix", "/usr", *options], env=dict(os.environ, DESTDIR=root),
                   capture_output=True, check=True)
    return os.path.join(root, "usr")


def icon_sizes():
    """The sizes, in pixels and ascending, of the icon drawn in icons/."""
    return sorted(int(re.search(r"-(\d+)\.png$", png).group(1))
                  for png in glob.glob(os.path.join(SOURCE, "icons", "zgadywanka-*.png")))
