""".ci/verify, which rebuilds a tag and compares it with a published
SHA256SUMS, and the build record it reads (.ci/buildinfo.py). Bad input is
refused with status 2 and a line that says what is wrong, before anything
is made. Given the folder of an earlier rebuild, it compares without
rebuilding, which the comparison is played on here: a file the same, a
download changed by a byte, a file the rebuild lacks, and one built with
another version of a package, which it names from the two build records;
a record and a bill that differ alone explain, and leave the verdict, on the
downloads, as it is. The record names each package at the version dpkg has
installed. Played on a copy of the scripts in a repository of its own with
the tags v1.2.0 and v1.8.0."""

import hashlib
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from debian import deb822

from player import SOURCE, needs

needs("ZGADYWANKA_BUILD_DIR", tools=("bash", "git", "jq", "dpkg-query", "python3", "gpg", "gpgv"))
SUM = "a" * 64


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def record(version, commit, files):
    """A build record: its header, and a stanza for each (NAME, {PACKAGE: VERSION})."""
    text = (f"Format: 1.0\nSource: zgadywanka\nVersion: {version}\nCommit: {commit}\n"
            "Source-Date-Epoch: 1\nBuild-Origin: Debian\nBuild-Distribution: bookworm\n"
            "Build-Architecture: amd64\n")
    for name, packages in files:
        text += (f"\nFiles:\n {name}\nBuild-Distribution: bookworm\nInstalled-Build-Depends:"
                 + ",".join(f"\n {package} (= {packages[package]})" for package in packages)
                 + "\n")
    return text


def gpg_key(home):
    """A signing key made in the keyring HOME; its public part."""
    os.makedirs(home, mode=0o700)
    os.chmod(home, 0o700)
    gpg = ["gpg", "--batch", "--quiet", "--homedir", home]
    subprocess.run(gpg + ["--passphrase", "", "--quick-gen-key", os.path.basename(home),
                          "ed25519", "sign", "never"], check=True, capture_output=True)
    return subprocess.run(gpg + ["--armor", "--export"], check=True, capture_output=True).stdout


def sign(home, *arguments):
    subprocess.run(["gpg", "--batch", "--quiet", "--yes", "--homedir", home, "--armor",
                    *arguments], check=True, capture_output=True)


class Verify(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()  # pylint: disable=consider-using-with
        cls.tree = os.path.join(cls.tmp.name, "tree")
        for path in (".ci/verify", ".ci/buildinfo.py", "web/sha256sums.py", "targets/records.py",
                     "CMakePresets.json"):
            os.makedirs(os.path.dirname(os.path.join(cls.tree, path)), exist_ok=True)
            shutil.copy(os.path.join(SOURCE, path), os.path.join(cls.tree, path))
        # The tree's release key is one made here, and another signs as an impostor.
        cls.keys = {name: gpg_key(os.path.join(cls.tmp.name, "keys", name))
                    for name in ("release", "other")}
        os.makedirs(os.path.join(cls.tree, "debian", "upstream"))
        with open(os.path.join(cls.tree, "debian", "upstream", "signing-key.asc"), "wb") as f:
            f.write(cls.keys["release"])
        git = ["git", "-C", cls.tree, "-c", "user.name=t", "-c", "user.email=t@example.org"]
        for command in (["init", "-q"], ["add", "."], ["commit", "-q", "-m", "1.8.0"],
                        ["tag", "v1.2.0"], ["tag", "v1.8.0"]):
            subprocess.run(git + command, check=True, capture_output=True)
        cls.commit = subprocess.run(git + ["rev-parse", "HEAD"], check=True, capture_output=True,
                                    text=True).stdout.strip()

    @classmethod
    def tearDownClass(cls):
        for name in cls.keys:
            subprocess.run(["gpgconf", "--homedir", os.path.join(cls.tmp.name, "keys", name),
                            "--kill", "all"], check=False)
        cls.tmp.cleanup()

    def verify(self, *args):
        done = subprocess.run(["bash", os.path.join(self.tree, ".ci", "verify"), *args],
                              capture_output=True, text=True, check=False, cwd=self.tmp.name)
        return done.returncode, done.stdout, done.stderr

    def sums(self, name, text):
        path = os.path.join(self.tmp.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_bad_input_is_refused_before_anything_is_made(self):
        ok = self.sums("ok", f"{SUM}  zgadywanka-1.8.0.tar.gz\n")
        before = set(os.listdir("/var/tmp"))
        for args, error in [
                ((), r"usage: \.ci/verify VERSION SUMS"),
                (("1.0", ok), r"1\.0 is not a version"),
                (("1.2.0", ok), r"1\.2\.0 is older than 1\.6\.0, the first release it can rebuild"),
                (("9.9.9", ok), r"no tag v9\.9\.9"),
                (("1.8.0", os.path.join(self.tmp.name, "nothing")), r"nothing: no such file"),
                (("1.8.0", self.tmp.name), r"SHA256SUMS: no such file"),
                (("1.8.0", self.sums("other", f"{SUM}  zgadywanka-1.7.0.tar.gz\n")),
                 r"other is of version 1\.7\.0 \(zgadywanka-1\.7\.0\.tar\.gz\), not 1\.8\.0"),
                (("1.8.0", self.sums("short", f"{SUM}  zgadywanka-1.8.0.tar.gz\nabc  x\n")),
                 r"short:2 is not a line of sha256sum"),
                (("1.8.0", self.sums("path", f"{SUM}  ../zgadywanka-1.8.0.tar.gz\n")),
                 r"path names \.\./zgadywanka-1\.8\.0\.tar\.gz, which is no file of a release"),
                (("1.8.0", self.sums("foreign", f"{SUM}  setup.exe\n")),
                 r"foreign names setup\.exe, which is no file of a release"),
                (("1.8.0", self.sums("twice", f"{SUM}  zgadywanka-1.8.0.tar.gz\n" * 2)),
                 r"twice:2 names 'zgadywanka-1\.8\.0\.tar\.gz' again"),
                (("1.8.0", self.sums("empty", "")), r"empty lists no file"),
                (("1.8.0", ok, os.path.join(self.tmp.name, "nothing")),
                 r"no folder of a rebuild")]:
            with self.subTest(args=args):
                status, out, err = self.verify(*args)
                self.assertEqual((status, out), (2, ""), err)
                self.assertRegex(err, f"^verify: .*{error}")
                self.assertEqual(len(err.splitlines()), 1, err)
                # Nothing made: no rebuild's folder (others may come and go meanwhile).
                self.assertEqual([name for name in set(os.listdir("/var/tmp")) - before
                                  if name.startswith("zgadywanka-verify-")], [])

    def test_compares_each_file_and_names_the_packages_that_moved(self):
        published = os.path.join(self.tmp.name, "published")
        work = os.path.join(self.tmp.name, "work")
        rebuilt = os.path.join(work, "rebuilt")
        os.makedirs(published)
        os.makedirs(rebuilt)
        files = {"zgadywanka-1.8.0.tar.gz": b"source", "zgadywanka-1.8.0-Linux-x86_64.tar.gz": b"x",
                 "zgadywanka_1.8.0_amd64.deb": b"deb", "zgadywanka-1.8.0-notes.txt": b"notes"}
        packages = {"gcc-12": "12.2.0-14", "libc6": "2.36-9"}
        moved = dict(packages, **{"gcc-12": "12.2.0-14+deb12u1"})
        names = [(name, packages) for name in files]
        record_name = "zgadywanka-1.8.0.buildinfo"
        for folder, stanzas in ((published, names),
                                (rebuilt, [(name, moved if name.endswith(".deb") else packages)
                                           for name in files])):
            with open(os.path.join(folder, record_name), "w", encoding="utf-8") as f:
                f.write(record("1.8.0", self.commit, stanzas))
        for name, data in files.items():
            with open(os.path.join(published, name), "wb") as f:
                f.write(data)
            if not name.endswith("-notes.txt"):  # the rebuild lacks the notes
                with open(os.path.join(rebuilt, name), "wb") as f:
                    f.write(b"rebuilt deb" if name.endswith(".deb") else data)
        # The published download changed by a byte after its sum was taken.
        with open(os.path.join(published, "zgadywanka-1.8.0.tar.gz"), "wb") as f:
            f.write(b"sourcE")
        with open(os.path.join(published, record_name), "rb") as f:
            listed = dict(files, **{record_name: f.read()})
        # Written as sha256sum -b writes it, which reads the same.
        with open(os.path.join(published, "SHA256SUMS"), "w", encoding="utf-8") as f:
            f.write("".join(f"{sha256(data)} *{name}\n" for name, data in sorted(listed.items())))

        status, out, err = self.verify("1.8.0", published, work)
        self.assertEqual(status, 1, err)
        lines = out.splitlines()
        self.assertIn("same       zgadywanka-1.8.0-Linux-x86_64.tar.gz", lines)
        self.assertIn("missing    zgadywanka-1.8.0-notes.txt: the rebuild made no such file", lines)
        self.assertIn("different  zgadywanka-1.8.0.tar.gz: the file beside SHA256SUMS is not the "
                      f"one it lists ({sha256(b'sourcE')})", lines)
        deb = lines.index(f"different  zgadywanka_1.8.0_amd64.deb: published {sha256(b'deb')}, "
                          f"rebuilt {sha256(b'rebuilt deb')}")
        self.assertEqual([line.strip() for line in lines[deb + 1:deb + 3]],
                         ["packages whose versions differ from the build record "
                          "(published -> rebuilt):", "gcc-12: 12.2.0-14 -> 12.2.0-14+deb12u1"])
        self.assertIn(f"explains   {record_name}: not as published, which tells no download apart",
                      lines)
        self.assertRegex(lines[-1], r"^verify: 3 of 4 downloads are not as published \(\d+ s\)$")

        # The rebuild against sums of what it made, its own record among them:
        # every download the same; and against the published record, which
        # differs alone and explains, naming the package that moved.
        made = {}
        for name in sorted(os.listdir(rebuilt)):
            with open(os.path.join(rebuilt, name), "rb") as f:
                made[name] = sha256(f.read())
        for beside, explains in (("own", False), ("record", True)):
            with self.subTest(beside=beside):
                folder = os.path.join(self.tmp.name, beside)
                os.makedirs(folder)
                if explains:
                    shutil.copy(os.path.join(published, record_name), folder)
                    made[record_name] = sha256(listed[record_name])
                with open(os.path.join(folder, "SHA256SUMS"), "w", encoding="utf-8") as f:
                    f.write("".join(f"{made[name]}  {name}\n" for name in made))
                status, out, err = self.verify("1.8.0", folder, work)
                self.assertEqual(status, 0, out + err)
                self.assertRegex(out, r"\nverify: all 3 downloads are the same as published")
                self.assertEqual("explains   " in out, explains, out)
                if explains:
                    self.assertIn("gcc-12: 12.2.0-14 -> 12.2.0-14+deb12u1", out)

    def test_checks_what_the_release_key_signed(self):
        """SHA256SUMS and the apt repository's Release, signed by the tree's
        key, and the repository's files the same as the rebuild's."""
        work = os.path.join(self.tmp.name, "signatures")
        rebuilt = os.path.join(work, "rebuilt")
        suite = os.path.join("dists", "bookworm")
        os.makedirs(os.path.join(rebuilt, suite, "main"))
        files = {"zgadywanka-1.8.0.tar.gz": b"source",
                 os.path.join(suite, "main", "Packages"): b"Package: zgadywanka\n",
                 os.path.join(suite, "Release"): b"Codename: bookworm\n"}
        for name, data in files.items():
            with open(os.path.join(rebuilt, name), "wb") as f:
                f.write(data)
        with open(os.path.join(rebuilt, "SHA256SUMS"), "w", encoding="utf-8") as f:
            f.write(f"{sha256(b'source')}  zgadywanka-1.8.0.tar.gz\n")
        for case, signer, changed, status, line in [
                ("signed", "release", None, 0, "signed     SHA256SUMS, by the release key"),
                ("impostor", "other", None, 1, "different  SHA256SUMS.asc: no signature of "
                                               "SHA256SUMS by the release key"),
                ("changed", "release", os.path.join(suite, "main", "Packages"), 1,
                 "different  dists/bookworm/main/Packages: not signed by the release key, or not "
                 "as rebuilt")]:
            with self.subTest(case=case):
                published = os.path.join(work, case)
                shutil.copytree(rebuilt, published)
                home = os.path.join(self.tmp.name, "keys", signer)
                sign(home, "--detach-sign", "--output", os.path.join(published, "SHA256SUMS.asc"),
                     os.path.join(published, "SHA256SUMS"))
                release = os.path.join(published, suite, "Release")
                sign(home, "--clearsign", "--output", release.replace("Release", "InRelease"),
                     release)
                sign(home, "--detach-sign", "--output", release + ".gpg", release)
                if changed:
                    with open(os.path.join(published, changed), "ab") as f:
                        f.write(b"Version: 9\n")
                status_, out, err = self.verify("1.8.0", published, work)
                self.assertEqual(status_, status, out + err)
                self.assertIn(line, out.splitlines())
                expected = "same" if signer == "release" else "different"
                for name in ("InRelease", "Release.gpg"):
                    self.assertRegex(out, rf"\n{expected} +dists/bookworm/{name}\b")
        # A download and the sums alone, as a player takes them: the
        # repository, not downloaded, is no fault of the release.
        alone = os.path.join(work, "alone")
        os.makedirs(alone)
        for name in ("SHA256SUMS", "zgadywanka-1.8.0.tar.gz"):
            shutil.copy(os.path.join(rebuilt, name), alone)
        status, out, err = self.verify("1.8.0", alone, work)
        self.assertEqual(status, 0, out + err)
        self.assertNotIn("dists/", out)
        self.assertIn("unsigned   SHA256SUMS: no SHA256SUMS.asc is beside it to check", out)

    def test_the_record_names_what_dpkg_installed(self):
        done = subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, ".ci", "buildinfo.py"),
                               "files", "a", "b", "--packages", "git"],
                              capture_output=True, text=True, check=True)
        self.assertRegex(done.stdout, r"^Files:\n a\n b\nBuild-Distribution: [a-z]+\n")
        for package in ("git", "libc6"):  # git, and what it depends on
            version = subprocess.run(["dpkg-query", "-W", "-f=${Version}\n", package],
                                     capture_output=True, text=True, check=True).stdout.split()[0]
            self.assertRegex(done.stdout,
                             rf"\n {re.escape(package)} \(= {re.escape(version)}\)[,\n]")


if __name__ == "__main__":
    unittest.main()
