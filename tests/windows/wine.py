"""Starting the cross-built Windows program under Wine, for the modules here."""

import atexit
import errno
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
        subprocess.run([os.path.join(os.path.dirname(EMULATOR[0]), "wineserver"), "-w"],
                       timeout=600, check=False)

    atexit.register(stop)
