"""The release's apt repository (.ci/repository) as a player meets it, in a
fresh system of each Debian release CI proves the game on: the testbed that
.ci/debian keeps, unpacked afresh, with the release folder served over HTTP
on 127.0.0.1 in the home page's place. The page's commands, word for word,
add the source and install the game, which then plays; a later version is
taken up by apt upgrade; one whose Packages was changed after signing, or
signed by another key, is refused and not installed. SHA256SUMS.asc is
checked by gpg and sqv. The packages are made here around the build's
program, signed with keys made for the run. Needs root, the testbeds and
Debian's mirror, for sudo and wget, after which its sources are set aside."""

import functools
import html
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

from player import SOURCE, needs

needs("ZGADYWANKA", "ZGADYWANKA_BUILD_DIR",
      tools=("bash", "dpkg-deb", "apt-ftparchive", "gpg", "gpgconf", "sqv", "unshare", "tar"))
if os.geteuid() != 0:
    sys.exit("tests/repository needs root, to unpack and enter Debian's testbeds")
SCRIPT = os.path.join(SOURCE, ".ci", "repository")
WIN = re.compile(r"Udalo sie, wygrywasz w \d+ probie")


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **{"check": False, **options})


def page_commands(homepage):
    """The commands of the page's Debian section, as a player copies them."""
    with open(os.path.join(SOURCE, "web", "index.html.in"), encoding="utf-8") as f:
        blocks = re.findall(r"<code>(.*?)</code>", f.read(), re.DOTALL)
    [block] = [block for block in blocks if "sources.list.d" in block]
    return html.unescape(block).replace("@homepage@", homepage)


class Repository(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()  # pylint: disable=consider-using-with
        with open(os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "targets.json"),
                  encoding="utf-8") as f:
            records = json.load(f)
        cls.releases = [release["codename"] for release in records["debianReleases"]]
        cls.archs = sorted({target["debian"] for target in records["targets"] if target["deb"]})
        cls.keys = {name: cls.make_key(name) for name in ("release", "other")}
        cls.folders = {"1.0.0": cls.release("1.0.0", "release"),
                       "1.1.0": cls.release("1.1.0", "release"),
                       "other key": cls.release("1.1.0", "other")}
        # 1.1.0 with its amd64 packages changed after signing: a version of the same length.
        changed = cls.folders["changed"] = os.path.join(cls.tmp.name, "changed")
        shutil.copytree(cls.folders["1.1.0"], changed)
        for release in cls.releases:
            path = os.path.join(changed, "dists", release, "main", "binary-amd64", "Packages")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace("Version: 1.1.0", "Version: 1.2.0"))
        # The site that the player's apt reads, a link to one folder at a time.
        cls.site = os.path.join(cls.tmp.name, "site")
        handler = functools.partial(QuietHandler, directory=cls.site)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.homepage = f"http://127.0.0.1:{cls.server.server_address[1]}/"

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.tmp.cleanup()

    @classmethod
    def make_key(cls, name):
        """A fresh ed25519 key with no passphrase: the file of its secret part."""
        home = tempfile.mkdtemp(dir=cls.tmp.name)
        env = dict(os.environ, GNUPGHOME=home)
        subprocess.run(["gpg", "--batch", "--passphrase", "", "--quick-gen-key",
                        f"{name} <{name}@example.org>", "ed25519", "sign", "never"],
                       env=env, check=True, capture_output=True)
        path = os.path.join(cls.tmp.name, f"{name}.secret.asc")
        with open(path, "wb") as f:
            subprocess.run(["gpg", "--batch", "--armor", "--export-secret-keys"], env=env,
                           stdout=f, check=True)
        subprocess.run(["gpgconf", "--kill", "all"], env=env, check=True)
        return path

    @classmethod
    def release(cls, version, key):
        """A release folder of `version`: a .deb for each architecture the targets
        ship one for, the build's program in each, its SHA256SUMS, and the
        repository made of them, signed with `key`."""
        folder = tempfile.mkdtemp(dir=cls.tmp.name)
        root = os.path.join(cls.tmp.name, "package")
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(os.path.join(root, "DEBIAN"))
        os.makedirs(os.path.join(root, "usr", "games"))
        shutil.copy(os.environ["ZGADYWANKA"], os.path.join(root, "usr", "games", "zgadywanka"))
        for arch in cls.archs:
            with open(os.path.join(root, "DEBIAN", "control"), "w", encoding="utf-8") as f:
                f.write(f"Package: zgadywanka\nVersion: {version}\nArchitecture: {arch}\n"
                        "Maintainer: t <t@example.org>\nDepends: libc6, libstdc++6\n"
                        "Description: number-guessing game\n")
            subprocess.run(["dpkg-deb", "--root-owner-group", "-b", root,
                            os.path.join(folder, f"zgadywanka_{version}_{arch}.deb")],
                           check=True, capture_output=True)
        sums = run(["sha256sum", "--", *sorted(os.listdir(folder))], cwd=folder, check=True)
        with open(os.path.join(folder, "SHA256SUMS"), "w", encoding="utf-8") as f:
            f.write(sums.stdout)
        made = run(["bash", SCRIPT, folder, cls.keys[key]],
                   env=dict(os.environ, SOURCE_DATE_EPOCH=str(1700000000 + len(version))))
        if made.returncode:
            raise AssertionError(made.stdout + made.stderr)
        return folder

    def serve(self, name):
        link = self.site + ".new"
        os.symlink(self.folders[name], link)
        os.replace(link, self.site)

    def test_without_a_key_one_line_says_how_to_give_one(self):
        done = run(["bash", SCRIPT, self.folders["1.0.0"]])
        self.assertEqual(done.returncode, 1)
        self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
        self.assertIn("KEYFILE", done.stderr)

    def test_made_again_the_unsigned_files_are_the_same(self):
        folder = self.folders["1.0.0"]
        files = [os.path.join("dists", release, name) for release in self.releases
                 for name in ("Release", os.path.join("main", "binary-amd64", "Packages"))]

        def read():
            found = {}
            for name in files:
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    found[name] = f.read()
            return found

        before = read()
        env = dict(os.environ, SOURCE_DATE_EPOCH=str(1700000000 + len("1.0.0")))
        done = run(["bash", SCRIPT, folder, self.keys["release"]], env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read(), before)

    def test_the_sums_signature(self):
        folder = self.folders["1.0.0"]
        changed = os.path.join(self.tmp.name, "SHA256SUMS.changed")
        with open(os.path.join(folder, "SHA256SUMS"), encoding="utf-8") as f:
            text = f.read()
        with open(changed, "w", encoding="utf-8") as f:
            f.write(text.replace("1.0.0", "1.0.1", 1))
        other = os.path.join(self.folders["other key"], "zgadywanka.asc")
        sums, signature = os.path.join(folder, "SHA256SUMS"), os.path.join(folder, "SHA256SUMS.asc")
        for key, signed, good in [(os.path.join(folder, "zgadywanka.asc"), sums, True),
                                  (os.path.join(folder, "zgadywanka.asc"), changed, False),
                                  (other, sums, False)]:
            home = tempfile.mkdtemp(dir=self.tmp.name)
            env = dict(os.environ, GNUPGHOME=home)
            run(["gpg", "--batch", "--import", key], env=env)
            for command in (["gpg", "--batch", "--verify", signature, signed],
                            ["sqv", "--keyring", key, signature, signed]):
                with self.subTest(command=command[0], key=key, signed=signed):
                    done = run(command, env=env)
                    print(" ".join(command), done.returncode, done.stdout + done.stderr, sep="\n")
                    self.assertEqual(done.returncode == 0, good, done.stdout + done.stderr)
            run(["gpgconf", "--kill", "all"], env=env)

    def test_a_player_adds_the_source_and_is_kept_up_to_date(self):
        for release in self.releases:
            with self.subTest(release=release):
                self.player(release)

    def player(self, release):
        testbed = run(["bash", os.path.join(SOURCE, ".ci", "debian"), "--chroots", release])
        self.assertEqual(testbed.returncode, 0, testbed.stdout + testbed.stderr)
        root = tempfile.mkdtemp(dir=self.tmp.name)
        subprocess.run(["tar", "-x", "-C", root, "-f", testbed.stdout.splitlines()[-1]],
                       check=True)

        def inside(script, status=0, show=True):
            done = run(["unshare", "--root", root, "--mount", "--pid", "--fork", "--mount-proc",
                        "env", "-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root",
                        "LC_ALL=C.UTF-8", "DEBIAN_FRONTEND=noninteractive", "bash", "-e", "-o", "pipefail", "-x", "-c", script],
                       stdin=subprocess.DEVNULL)
            if show:
                print(f"--- Debian {release}, status {done.returncode}\n{done.stderr}{done.stdout}")
            if status is not None:
                self.assertEqual(done.returncode, status, done.stdout + done.stderr)
            return done

        def installed():
            return inside("dpkg-query -W -f '${Version}' zgadywanka || true", show=False).stdout

        # What a player's system has: sudo and wget, from Debian, and a name of its
        # own; then only the game's source.
        inside("apt-get update -q && apt-get install -q -y --no-install-recommends sudo wget "
               "&& rm -rf /etc/apt/sources.list /etc/apt/sources.list.d/* /var/lib/apt/lists/* "
               "&& echo \"127.0.1.1 $(hostname)\" >>/etc/hosts", show=False)
        self.serve("1.0.0")
        inside(page_commands(self.homepage))
        self.assertEqual(installed(), "1.0.0")
        self.assertRegex(inside("seq 150 | /usr/games/zgadywanka | tail -n 1").stdout, WIN)
        # Refused: apt update fails on the changed index, and keeps its own lists
        # where the signature is another key's.
        for name, refusal in [("changed", "Hash Sum mismatch"), ("other key", "is not updated")]:
            self.serve(name)
            done = inside("sudo apt update", status=None)
            self.assertIn(refusal, done.stdout + done.stderr)
            inside("sudo apt upgrade -y")
            self.assertEqual(installed(), "1.0.0", name)
        self.serve("1.1.0")
        inside("sudo apt update && sudo apt upgrade -y")
        self.assertEqual(installed(), "1.1.0")
        self.assertRegex(inside("seq 150 | /usr/games/zgadywanka | tail -n 1").stdout, WIN)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves every file whole: the folders are made within a second, so
    that their times could not tell one from another."""

    def send_head(self):
        del self.headers["If-Modified-Since"]
        return super().send_head()

    def log_message(self, format, *args):  # pylint: disable=redefined-builtin
        pass


if __name__ == "__main__":
    unittest.main()
