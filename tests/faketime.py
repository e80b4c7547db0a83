"""libfaketime, which pins the clock where it is preloaded: into the game and
its emulators by the tests, into wixl by the installer's build, into xterm by
the screenshot's. One choice of the library, and one clean-up of what it
leaves in /dev/shm, for all of them.

Usage: python3 tests/faketime.py library [PROGRAM]
           prints the libfaketime that PROGRAM (this Python by default) loads
       python3 tests/faketime.py clean
           removes what it left for this user's processes that are gone
"""

import contextlib
import glob
import os
import sys


def elf_kind(path):
    """An ELF file's class, byte order and machine, the header bytes a loader
    checks before it takes a library into a program; None for another file."""
    try:
        with open(path, "rb") as f:
            header = f.read(20)
    except OSError:
        return None
    if len(header) < 20 or header[:4] != b"\x7fELF":
        return None
    return header[4:6] + header[18:20]


def library(program=sys.executable):
    """The libfaketime that `program` can load, where it is there for several
    architectures (a game of another processor, installed beside this
    system's own and run through qemu-user); the first found where `program`
    is no ELF file; None where there is none."""
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
                   + glob.glob("/usr/lib/faketime/libfaketime.so.1"))
    kind = elf_kind(program)
    return next((path for path in found if elf_kind(path) == kind), found[0] if found else None)


def left(pids=None, since=0):
    """What libfaketime left in /dev/shm for this user's processes: a map of
    each file to its process id, of those `pids` alone where given, and only
    files changed since `since` (time.time()). The library removes its files
    only when its process exits normally: one killed by a signal, or an
    emulator, which exits without the C library's clean-up, leaves them, and
    they would refuse the faketime wrapper a later process of that id. Files
    that another user's process left are not this user's to remove."""
    found = {}
    for path in glob.glob("/dev/shm/faketime_shm_*") + glob.glob("/dev/shm/sem.faketime_sem_*"):
        with contextlib.suppress(FileNotFoundError, ValueError):
            pid = int(path.rsplit("_", 1)[1])
            info = os.stat(path)
            if (info.st_uid == os.getuid() and info.st_mtime >= since
                    and (pids is None or pid in pids)):
                found[path] = pid
    return found


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def clean(files):
    """Removes those of `files` (as `left` gives them) whose process is gone."""
    for path, pid in files.items():
        if not running(pid):
            with contextlib.suppress(FileNotFoundError):
                os.remove(path)


if __name__ == "__main__":
    if sys.argv[1:2] == ["library"] and len(sys.argv) <= 3:
        found = library(*sys.argv[2:])
        if found is None:
            sys.exit("libfaketime is not installed")
        print(found)
    elif sys.argv[1:] == ["clean"]:
        clean(left())
    else:
        sys.exit(__doc__.split("\n\n")[1])
