"""The Linux program as it ships, read by Debian's hardening-check: the
program in the package CPack makes of this build is a position-independent
executable, with the stack protector, fortified C library calls, read-only
relocations and immediate binding. Guards a build that loses one of the
flags cmake/Hardening.cmake gives it, which the game's behaviour would not
show. Added with ZGADYWANKA_STATIC_CHECKS."""

import os
import subprocess
import tarfile
import tempfile
import unittest

from player import needs, package, tool

needs("ZGADYWANKA_BUILD_DIR", "CPACK_COMMAND", "ZGADYWANKA_BINDIR", tools=("hardening-check",))


class Hardening(unittest.TestCase):

    def test_shipped_program(self):
        with tempfile.TemporaryDirectory() as tmp:
            archive = package(".tar.gz", tmp, "-G", "TGZ")
            program = os.path.join(tmp, "zgadywanka")
            with tarfile.open(archive) as tar, open(program, "wb") as f:
                [member] = [m for m in tar.getmembers()
                            if m.name.endswith(f"/{os.environ['ZGADYWANKA_BINDIR']}/zgadywanka")]
                f.write(tar.extractfile(member).read())
            # Its status also counts features that this program cannot show
            # here and that differ between releases (control-flow integrity,
            # which every linked object must have; Debian 13's branch
            # protection, an arm64 feature): each feature is read on its own.
            done = subprocess.run([tool("hardening-check"), program],
                                  capture_output=True, text=True, check=False)
            for feature in ("Position Independent Executable", "Stack protected",
                            "Fortify Source functions", "Read-only relocations",
                            "Immediate binding"):
                self.assertRegex(done.stdout, f"\n {feature}: yes\n", done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
