"""Starting the cross-built Windows program under Wine, for the modules here."""

import atexit
import errno
import os
import shutil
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
