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
            # Control-flow protection is asked of the compiler where it has it,
            # but hardening-check finds it only when every linked object has it.
            done = subprocess.run([tool("hardening-check"), "--nocfprotection",
                                   program],
                                  capture_output=True, text=True, check=False)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            for feature in ("Position Independent Executable", "Stack protected",
                            "Fortify Source functions", "Read-only relocations",
                            "Immediate binding"):
                self.assertRegex(done.stdout, f"{feature}: yes")


if __name__ == "__main__":
    unittest.main()
