"""Starting the cross-built Windows program under Wine, for the modules here."""

import atexit
import errno
import fcntl
import os
import shutil
import subprocess
import tempfile

from player import COMMAND, EMULATOR, GREETING, SETUP, needs, run, tool

needs("ZGADYWANKA", "WINEPREFIX")

# Wine wants the private runtime folder that a desktop session gives each
# user, and says so on stderr without it (Wine 10). CI and a text console have
# none: the modules here get one of their own.
if not os.environ.get("XDG_RUNTIME_DIR"):
    os.environ["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="zgadywanka-runtime-")
    atexit.register(shutil.rmtree, os.environ["XDG_RUNTIME_DIR"], ignore_errors=True)


def prepare():
    """Makes sure the program can be played here, and sets up the Wine prefix.

    Fails, never skips: a Windows leg that says it plays must play.
    """
    if not EMULATOR:
        raise RuntimeError("set CMAKE_CROSSCOMPILING_EMULATOR to Wine to play the program")
    tool(EMULATOR[0])
    from_template()
    try:
        # The first start in a new Wine prefix sets the prefix up, which
        # takes a while and reports it on stderr; the tests come after it.
        out, err, _ = run(COMMAND, b"", timeout=600)
    except OSError as error:
        if error.errno != errno.ENOEXEC:
            raise
        raise RuntimeError(f"this machine cannot run {EMULATOR[0]} ({error.strerror}): {SETUP}, "
                           "32-bit programs under QEMU included") from None
    if not out.startswith(GREETING.encode()):  # Wine can exit 0 having started nothing
        raise RuntimeError(f"{' '.join(COMMAND)} did not start the game; it wrote {out[:200]!r}, "
                           f"and on standard error {err[-2000:]!r}")
    keep_wine_running()


def wineserver(prefix, *arguments):
    """Runs Wine's server for `prefix` with `arguments` and waits for it."""
    subprocess.run([os.path.join(os.path.dirname(EMULATOR[0]), "wineserver"), *arguments],
                   env=dict(os.environ, WINEPREFIX=prefix), timeout=600, check=False)


def from_template():
    """Gives the module's prefix, where it has none, a copy of the build's own.

    Setting up a prefix takes Wine far longer than copying one: much of it
    runs 32-bit programs, under QEMU where the kernel runs none. The first
    module to need the build's prefix sets it up while the others wait on its
    lock, and it is kept for the next run, as Wine keeps a prefix, updating it
    when Wine is updated. A copy is the prefix as Wine set it up: nothing of a
    test's.
    """
    template = os.environ.get("ZGADYWANKA_WINE_TEMPLATE")
    prefix = os.environ["WINEPREFIX"]
    if not template or os.path.exists(prefix):
        return
    with open(template + ".lock", "w", encoding="ascii") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isdir(template):
            made = template + ".new"
            shutil.rmtree(made, ignore_errors=True)
            done = subprocess.run(EMULATOR + ["wineboot", "--init"], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  env=dict(os.environ, WINEPREFIX=made), timeout=600, check=False)
            wineserver(made, "-w")  # done once Wine's own processes have stopped
            if done.returncode != 0:
                raise RuntimeError(f"wineboot could not set up a Wine prefix in {made}: "
                                   f"{done.stderr[-2000:]!r}")
            os.rename(made, template)
    # cp keeps the prefix's links as links: its drives are links, to folders outside it too.
    subprocess.run(["cp", "-a", template, prefix], check=True)


def keep_wine_running():
    """Keeps one Windows program (a command prompt) running in the prefix until the module ends.

    Wine starts its own processes with the first program of a prefix that
    needs them (services.exe, winedevice.exe, plugplay.exe; explorer.exe for
    the desktop, with the first window), handing them that program's standard
    error, and stops them about a second after the prefix's last program has
    ended. With nothing kept running, every command a test runs starts and
    stops them: its standard error stays open until they have stopped, and
    takes in what they write meanwhile, such as a "wine client error" cut short
    as they are killed; and its own start can meet their stop. The prompt
    starts them all, the desktop too (rundll32 asks for its window), and keeps
    them: each command's standard error and status are its own.
    """
    log = tempfile.TemporaryFile()  # what Wine's own processes write: Wine's, not a test's
    keeper = subprocess.Popen(EMULATOR + ["cmd", "/q", "/k", "rundll32",
                                          "user32.dll,GetDesktopWindow", "&", "echo", "ready"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
    seen = b""
    while not seen.endswith(b"ready\r\n"):  # the desktop and services are up
        line = keeper.stdout.readline()
        if not line:
            log.seek(0)
            raise RuntimeError(f"the command prompt kept running under Wine ended at once; it "
                               f"wrote {seen[-200:]!r}, and on standard error "
                               f"{log.read()[-2000:]!r}")
        seen += line

    def stop():
        keeper.stdin.close()  # the prompt ends at the end of its input
        keeper.wait(timeout=600)
        keeper.stdout.close()
        log.close()
        # Returns once Wine's own processes have stopped: the module leaves nothing running.
        wineserver(os.environ["WINEPREFIX"], "-w")

    atexit.register(stop)
