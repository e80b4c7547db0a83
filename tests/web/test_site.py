"""The built home page as files: light, self-contained, and made from the
project's own facts.

The files of the playable page, its HTML (a release's, which lists its
files), style, scripts, manifest and module, are at most 64 KiB on disk and
24 KiB compressed by gzip, as a server sends them.
The HTML runs no script of its own text and no handler or style in an
attribute, which its security policy would refuse, and names no other
origin. It shows the build's version and the players' items of NEWS's
newest entry, in Polish, and none of the contributors'. Given a
release's folder, the page lists every file in it, linked, with its size
and the SHA-256 its SHA256SUMS gives, and refuses a file it has no words
for and a line of SHA256SUMS that is no file's sum. The README's command
that serves the built page serves it, as written.

The page's commands, read out of it and run word for word: with one file
downloaded beside SHA256SUMS, the checks for Linux and macOS say OK for it
alone, and FAILED for a file that is not the one listed; in a folder that
holds an older release's archive, unpacked, and .deb beside this version's,
the commands unpack, start and install this version.
"""

import gzip
import hashlib
import html.parser
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest
import urllib.request

from player import SOURCE, needs, poll, tool

needs("ZGADYWANKA_SITE", "ZGADYWANKA_VERSION", "ZGADYWANKA_BUILD_DIR", "CMAKE_COMMAND",
      tools=("bash", "sha256sum", "shasum", "tar", "dpkg"))
SITE = os.environ["ZGADYWANKA_SITE"]
VERSION = os.environ["ZGADYWANKA_VERSION"]
PAGE = ("index.html", "zgadywanka.js", "service-worker.js", "zgadywanka.webmanifest",
        "zgadywanka.css", "zgadywanka.wasm")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class Tags(html.parser.HTMLParser):
    """Every start tag of a page, as (tag, {attribute: value})."""

    def __init__(self, text):
        super().__init__()
        self.tags = []
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs)))


# What the build was told of its targets, from their records in targets/.
TARGETS_JSON = os.path.join(os.environ["ZGADYWANKA_BUILD_DIR"], "targets.json")
with open(TARGETS_JSON, encoding="utf-8") as _f:
    TARGETS = json.load(_f)["targets"]
# A release's files, one of each kind the page lists, named as a release
# names them: the sources, and what each target ships.
SHIPS = {"Linux": [".tar.gz"], "Windows": [".msi", ".zip"]}
RELEASE = sorted(
    ["SHA256SUMS", "zgadywanka-9.9.9-notes.txt", "zgadywanka-9.9.9.tar.gz",
     "zgadywanka_9.9.9.dsc", "zgadywanka_9.9.9.tar.xz", "zgadywanka-9.9.9.buildinfo",
     "zgadywanka-9.9.9.cdx.json"]
    + [f"zgadywanka-9.9.9-{target['system']}-{target['processor']}{suffix}"
       for target in TARGETS for suffix in SHIPS.get(target["system"], [])]
    + [f"zgadywanka_9.9.9_{target['debian']}.deb" for target in TARGETS if target["deb"]])


def make_release(folder):
    """Fills `folder` with RELEASE's files, each 1500 bytes longer than the
    one before, but SHA256SUMS, which lists the others' sums."""
    sums = "".join(f"{hashlib.sha256(b'x' * 1500 * size).hexdigest()}  {name}\n"
                   for size, name in enumerate(RELEASE) if name != "SHA256SUMS")
    for size, name in enumerate(RELEASE):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(sums.encode() if name == "SHA256SUMS" else b"x" * 1500 * size)


def news_part(part, folder):
    """A part of NEWS's newest entry (notes, players), as the build reads it."""
    out = os.path.join(folder, part)
    subprocess.run([os.environ["CMAKE_COMMAND"], f"-DFIELD={part}", f"-DOUT={out}", "-P",
                    os.path.join(SOURCE, "cmake", "scripts", "print-news.cmake")], check=True)
    return read(out)


def make_page(downloads=None):
    """Runs the page's maker, on a release's folder if given; returns (status,
    page, errors)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "index.html")
        news_part("players", tmp)
        done = subprocess.run([sys.executable, os.path.join(SOURCE, "web", "page.py"),
                               os.path.join(SOURCE, "web", "index.html.in"), out,
                               "--news", os.path.join(tmp, "players"),
                               "--targets", TARGETS_JSON] +
                              (["--downloads", downloads] if downloads else []) + [
                                  f"--fact={name}=x" for name in
                                  ("name", "version", "summary", "summary_pl", "copyright",
                                   "homepage", "fingerprint",
                                   "screenshot_width", "screenshot_height")],
                              capture_output=True, text=True, check=False)
        return done.returncode, read(out) if done.returncode == 0 else "", done.stderr


def fetch(url):
    """The body and type of what `url` serves, or None while nothing answers there."""
    try:
        with urllib.request.urlopen(url, timeout=5) as answer:
            return answer.read(), answer.headers["Content-Type"]
    except OSError:
        return None


class Site(unittest.TestCase):

    def test_the_readme_command_serves_the_page(self):
        readme = read(os.path.join(SOURCE, "README.md"))
        [command] = re.findall(r"^python3 -m http\.server .*$", readme, re.MULTILINE)
        port = command.split()[-1]
        with tempfile.TemporaryDirectory() as tmp:
            os.mkdir(os.path.join(tmp, "build-web"))
            os.symlink(SITE, os.path.join(tmp, "build-web", "site"))
            server = subprocess.Popen(shlex.split(command), cwd=tmp, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE)
            try:
                page, _ = poll(lambda: fetch(f"http://127.0.0.1:{port}/"), 20,
                               lambda: f"the page served on port {port}")
                _, kind = fetch(f"http://127.0.0.1:{port}/zgadywanka.wasm")
            finally:
                server.terminate()
                server.wait()
        with open(os.path.join(SITE, "index.html"), "rb") as f:
            self.assertEqual(page, f.read())
        self.assertEqual(kind, "application/wasm")  # so the page compiles it as it arrives

    def test_sizes(self):
        """Held to the files of a release's page, which also lists its
        downloads: a site built without them is weighed with that list added."""
        packed, sizes = {}, {}
        for name in PAGE:
            with open(os.path.join(SITE, name), "rb") as f:
                text = f.read()
            packed[name], sizes[name] = len(gzip.compress(text, 9)), len(text)
        if 'class="downloads"' not in read(os.path.join(SITE, "index.html")):
            with tempfile.TemporaryDirectory() as release:
                make_release(release)
                pages = [make_page(release)[1].encode(), make_page()[1].encode()]
            packed["index.html"] += (len(gzip.compress(pages[0], 9))
                                     - len(gzip.compress(pages[1], 9)))
            sizes["index.html"] += len(pages[0]) - len(pages[1])
        self.assertLessEqual(sum(packed.values()), 24 * 1024, packed)
        self.assertLessEqual(sum(sizes.values()), 64 * 1024, sizes)

    def test_page_is_self_contained(self):
        tags = Tags(read(os.path.join(SITE, "index.html"))).tags
        self.assertIn(("html", {"lang": "pl"}), tags)
        for tag, attrs in tags:
            if tag == "script":
                self.assertIn("src", attrs, "a script of the page's own text")
            for name, value in attrs.items():
                self.assertFalse(name.startswith("on") or name == "style", (tag, name))
                if name in ("src", "href"):
                    self.assertNotRegex(value, r"^[a-z]+:|^//", (tag, name))

    def test_facts(self):
        page = read(os.path.join(SITE, "index.html"))
        self.assertIn(f"Wersja {os.environ['ZGADYWANKA_VERSION']}.", page)
        with tempfile.TemporaryDirectory() as tmp:
            players, notes = news_part("players", tmp), news_part("notes", tmp)
        section = page[page.index('<section id="nowosci"'):]
        section = section[:section.index("</section>")]
        shown = re.findall(r"<li>(.*?)</li>", section, re.DOTALL)
        self.assertEqual(shown, [html.escape(item) for item in players.splitlines()])
        # What the entry says for contributors is left to NEWS.txt.
        contributors = notes[notes.index("\n  For contributors:"):] if \
            "\n  For contributors:" in notes else ""
        for item in re.findall(r"^  \* (.{20})", contributors, re.MULTILINE):
            self.assertNotIn(html.escape(item), section)
        # The release key's fingerprint, as gpg prints it for the tree's key.
        shown = subprocess.run([tool("gpg"), "--batch", "--fingerprint", "--show-keys",
                                os.path.join(SOURCE, "debian", "upstream", "signing-key.asc")],
                               capture_output=True, text=True, check=True).stdout
        fingerprint = re.search(r"^ +((?:[0-9A-F]{4} ){5} (?:[0-9A-F]{4} ){4}[0-9A-F]{4})$",
                                shown, re.MULTILINE)[1]
        self.assertIn(f"ma odcisk <code>{fingerprint}</code>", page)
        for target in TARGETS:  # which Windows each installer is for
            if target["system"] == "Windows":
                self.assertIn(html.escape(f"{target['processor']}: {target['download']}"), page)

    def test_downloads_of_a_release(self):
        with tempfile.TemporaryDirectory() as release:
            make_release(release)
            status, page, errors = make_page(release)
            self.assertEqual(status, 0, errors)
            for size, name in enumerate(RELEASE):
                shown = f"{1500 * size / 1024:.1f}".replace(".", ",") + "\u00a0KiB"
                if size == 0:
                    shown = "0\u00a0B"
                shown = re.escape(shown)
                if name == "SHA256SUMS":  # as long as the sums it lists, which it does not list
                    shown = "[0-9,]+\u00a0KiB"
                else:
                    shown += re.escape("<br><code>"
                                       f"{hashlib.sha256(b'x' * 1500 * size).hexdigest()}</code>")
                self.assertRegex(page, f'<a href="{re.escape(name)}">{re.escape(name)}</a>'
                                       f'<br>[^<]*, {shown}</li>')
            self.assertRegex(page, r'zgadywanka_9\.9\.9\.dsc</a><br>Pakiet źródłowy Debiana,')
            with open(os.path.join(release, "zgadywanka-9.9.9-Haiku.pkg"), "w"):
                pass
            status, _, errors = make_page(release)
            self.assertNotEqual(status, 0)
            self.assertIn("zgadywanka-9.9.9-Haiku.pkg", errors)
            os.remove(os.path.join(release, "zgadywanka-9.9.9-Haiku.pkg"))
            with open(os.path.join(release, "SHA256SUMS"), "a", encoding="utf-8") as f:
                f.write("zgadywanka-9.9.9.tar.gz\n")  # read by web/sha256sums.py
            status, _, errors = make_page(release)
            self.assertNotEqual(status, 0)
            self.assertIn(f"SHA256SUMS:{len(RELEASE)} is not a line of sha256sum", errors)


def command(start):
    """The page's one command (a <code>'s text, as a reader copies it) that
    matches the pattern `start`."""
    codes = [html.unescape(code) for code in
             re.findall(r"<code>(.*?)</code>", read(os.path.join(SITE, "index.html")), re.DOTALL)]
    found = [code for code in codes if re.match(start, code)]
    if len(found) != 1:
        raise AssertionError(f"the page has {len(found)} commands like {start}: {codes}")
    return found[0]


def shell(text, folder, path=None):
    """`text` pasted into a terminal in `folder`: bash's status and output."""
    env = dict(os.environ, PATH=f"{path}:{os.environ['PATH']}") if path else None
    return subprocess.run([tool("bash"), "-c", text], cwd=folder, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, check=False)


class Commands(unittest.TestCase):

    def test_checking_one_download(self):
        machine = os.uname().machine
        listed = [f"zgadywanka-{VERSION}-Windows-x64.msi",
                  f"zgadywanka-{VERSION}-Linux-{machine}.tar.gz", f"zgadywanka-{VERSION}.tar.gz"]
        for start in ("sha256sum ", "shasum "):
            check = command(start)
            with self.subTest(check), tempfile.TemporaryDirectory() as folder:
                for size, name in enumerate(listed):
                    with open(os.path.join(folder, name), "wb") as f:
                        f.write(b"x" * size)
                with open(os.path.join(folder, "SHA256SUMS"), "w", encoding="utf-8") as f:
                    subprocess.run([tool("sha256sum"), "--", *listed], cwd=folder, stdout=f,
                                   check=True)
                for name in listed[::2]:  # one download: the Linux archive
                    os.remove(os.path.join(folder, name))
                done = shell(check, folder)
                self.assertEqual((done.returncode, done.stdout), (0, f"{listed[1]}: OK\n"),
                                 done.stderr)
                with open(os.path.join(folder, listed[1]), "ab") as f:
                    f.write(b"!")
                done = shell(check, folder)
                self.assertNotEqual(done.returncode, 0)
                self.assertEqual(done.stdout, f"{listed[1]}: FAILED\n")

    def test_installing_beside_an_older_release(self):
        machine = os.uname().machine
        arch = subprocess.run([tool("dpkg"), "--print-architecture"], capture_output=True,
                              text=True, check=True).stdout.strip()
        with tempfile.TemporaryDirectory() as tmp:
            folder, staged = os.path.join(tmp, "Pobrane"), os.path.join(tmp, "staged")
            os.mkdir(folder)
            for version in ("1.0.0", VERSION):  # the older first, as a glob lists it
                top = f"zgadywanka-{version}-Linux-{machine}"
                os.makedirs(os.path.join(staged, top, "bin"))
                game = os.path.join(staged, top, "bin", "zgadywanka")
                with open(game, "w", encoding="utf-8") as f:
                    f.write(f"#!/bin/sh\necho {version} \"$@\"\n")
                os.chmod(game, 0o755)
                subprocess.run([tool("tar"), "-czf", os.path.join(folder, f"{top}.tar.gz"),
                                "-C", staged, top], check=True)
                open(os.path.join(folder, f"zgadywanka_{version}_{arch}.deb"), "wb").close()
            # The older release, unpacked as its own page said.
            subprocess.run([tool("tar"), "-xzf", f"zgadywanka-1.0.0-Linux-{machine}.tar.gz"],
                           cwd=folder, check=True)

            done = shell(command(r"tar .*Linux"), folder)
            self.assertEqual((done.returncode, done.stdout, done.stderr), (0, f"{VERSION}\n", ""))
            # sudo, here, says what it was asked to run.
            os.mkdir(os.path.join(tmp, "bin"))
            with open(os.path.join(tmp, "bin", "sudo"), "w", encoding="utf-8") as f:
                f.write("#!/bin/sh\nprintf '%s\\n' \"$@\"\n")
            os.chmod(os.path.join(tmp, "bin", "sudo"), 0o755)
            done = shell(command(r"sudo apt install \./"), folder, os.path.join(tmp, "bin"))
            self.assertEqual(done.stdout.splitlines(),
                             ["apt", "install", f"./zgadywanka_{VERSION}_{arch}.deb"])


if __name__ == "__main__":
    unittest.main()
