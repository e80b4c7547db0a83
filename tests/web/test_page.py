"""The home page played in Chromium, in Firefox and in WebKit (Safari's
engine, every iPhone's), with the keyboard alone, as a player meets it:
served over HTTP from the built site.

The guess field has the focus the moment the game's first prompt shows, at
every load: served, from the service worker's copy and with no network;
but a focus the player has put elsewhere while the game loaded stays there.
A game is won by halving; the focus stays in the field, where an Enter or a
number starts nothing, and the won game stays; *Zagraj jeszcze raz* starts a
new game below it, and is hidden while a game is played. On a phone, a tap
on *Wyślij* leaves the focus in the field, and after every answer of a long
game the newest line is in view. A screen reader is given the log and the status, and not the
player's echoed lines. With the page's clock pinned, a game of
bad text, a blank line, several numbers on one line and a number beyond 32
bits shows exactly the lines the same module writes for that input as a
program, the empty line after the greeting among them, and echoes each
line of the player's set apart. A 1 MiB paste is played while the page goes
on answering, with the module's memory flat and the transcript bounded.
Nothing the page asks for leaves its origin: its security policy refuses it.
When the game cannot start, or ends oddly, the page says why.

Offline: after one visit the page plays with no network at each of its
addresses. A phone's first visit, counted at a server that has each file
checked again at every use, is sent each file once and weighs at most 32 KiB
(gzip -9); a repeat visit asks for nothing but the service worker. A
changed site, its worker made again by the build's own script, is kept
under a new name at the next visit; served in part, it is refused and the
copy kept before goes on serving. Two copies of the site on
one origin keep, and drop, only their own.
"""

import calendar
import gzip
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from browser import BROWSERS, ENTER, serve
from player import COMMAND, HEAD, PINNED, SOURCE, halving, needs, pinned, poll, prompt, run, win

needs("ZGADYWANKA", "ZGADYWANKA_SITE", "ZGADYWANKA_VERSION", "ZGADYWANKA_LAST_LINE", "CMAKE_COMMAND",
      tools=("chromium", "chromedriver", "firefox-esr", "WebKitWebDriver", "Xvfb"), faketime=True)
SITE = os.environ["ZGADYWANKA_SITE"]
MODULE = os.path.join(SITE, "zgadywanka.wasm")
SECONDS = calendar.timegm(time.strptime(PINNED, "%Y-%m-%d %H:%M:%S"))
TIMEOUT = 20

# The transcript's lines as [class, text], in order, those of finished games too.
LINES = "return [...document.querySelectorAll('#transcript > div')]" \
        ".map((line) => [line.className, line.textContent]);"
# The lines of the game in progress (or the last), and the id of what has the focus, read at once.
SHOWN = """
const lines = [...document.querySelectorAll('#transcript > div')]
  .map((line) => [line.className, line.textContent]);
const rule = lines.map((line) => line.join(" ")).lastIndexOf("rule Nowa gra");
return [lines.slice(rule + 1), document.activeElement ? document.activeElement.id : null];
"""
NEW_GAME = ["rule", "Nowa gra"]  # the line that sets a new game apart from the last
# The name under which the service worker keeps the page's files, once it
# has them and controls the page; null before.
KEPT = """
return (async () => {
  const names = await caches.keys();
  return navigator.serviceWorker.controller && names.length === 1 ? names[0] : null;
})();
"""
# Whether the transcript's newest line is wholly inside the transcript's box
# and on the screen.
NEWEST_IN_VIEW = """
const transcript = document.getElementById('transcript');
const box = transcript.getBoundingClientRect();
const line = transcript.lastElementChild.getBoundingClientRect();
return line.top >= Math.max(box.top, 0) - 1 &&
       line.bottom <= Math.min(box.bottom, innerHeight) + 1;
"""
# Whether "Zagraj jeszcze raz" is out of sight.
AGAIN_HIDDEN = """
const again = document.getElementById('again');
return again.hidden && again.getBoundingClientRect().height === 0;
"""
# The transcript's last line is marked, and SINCE gives whether the game is
# busy and the lines after the mark (all of them once it has been dropped).
MARK = """
const transcript = document.getElementById('transcript');
for (const line of transcript.querySelectorAll('[data-seen]')) delete line.dataset.seen;
if (transcript.lastElementChild) transcript.lastElementChild.dataset.seen = 'yes';
"""
SINCE = """
const transcript = document.getElementById('transcript');
const lines = [...transcript.children];
return [transcript.getAttribute('aria-busy'),
        lines.slice(lines.findIndex((line) => line.dataset.seen) + 1)
             .map((line) => [line.className, line.textContent])];
"""
# From now on the page's clock says SECONDS, and the next game's memory is kept
# in window.memory for the test to read. (Firefox runs a test's script in a
# scope of its own, where only what is reached through window is the page's.)
PIN = """
const now = arguments[0] * 1000;
window.Date.now = () => now;
window.WebAssembly.Instance = new window.Proxy(window.WebAssembly.Instance, {
  construct(target, args) {
    const instance = Reflect.construct(target, args);
    window.memory = instance.exports.memory;
    return instance;
  },
});
"""


# Every cache of the origin, by name, once the page is controlled by its
# service worker.
CACHES = """
return (async () => navigator.serviceWorker.controller ? (await caches.keys()).sort() : null)();
"""
# Asks the service worker to check for a new release, and gives what became
# of the new worker found: "activated", or "redundant" if it was refused.
UPDATE = """
return (async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  const done = new Promise((resolve) => registration.addEventListener("updatefound", () => {
    const worker = registration.installing;
    worker.addEventListener("statechange", () => {
      if (worker.state === "activated" || worker.state === "redundant") resolve(worker.state);
    });
  }));
  await registration.update();
  return await done;
})();
"""


def next_release(folder, edits):
    """Makes `folder`, a copy of the site, the next release: each file named
    in `edits` has its text changed (OLD, NEW), and the service worker is
    made again from the changed files by the build's own script. Returns the
    release's part of the worker's cache name, which it then gives."""
    for name, (old, new) in edits.items():
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text.replace(old, new))
    worker = os.path.join(folder, "service-worker.js")
    with open(worker, encoding="utf-8") as f:
        text = f.read()
    files = [name if name != "./" else "index.html"
             for name in re.findall(r'^ *"([^"]+)": "[0-9a-f]{64}",$', text, re.MULTILINE)]
    later = json.loads(re.search(r"^const LATER = (.*);$", text, re.MULTILINE).group(1))
    subprocess.run([os.environ["CMAKE_COMMAND"],
                    f"-DTEMPLATE={os.path.join(SOURCE, 'web', 'service-worker.js.in')}",
                    f"-DOUTPUT={worker}", f"-DSITE={folder}",
                    f"-DVERSION={os.environ['ZGADYWANKA_VERSION']}", f"-DFILES={','.join(files)}",
                    f"-DLATER={','.join(later)}",
                    "-P", os.path.join(SOURCE, "cmake", "scripts", "service-worker.cmake")],
                   check=True, capture_output=True)
    with open(worker, encoding="utf-8") as f:
        return re.search(r"^const CACHE = `\$\{COPY\}(.*)`;$", f.read(), re.MULTILINE).group(1)


def program(lines):
    """What the module writes as a program, at the pinned second, for `lines` typed."""
    out, _, _ = run(COMMAND, "".join(f"{line}\n" for line in lines).encode(), env=pinned())
    return out.decode("ascii").splitlines()


class Page:
    """The tests, for each browser in turn (below)."""

    BROWSER = None

    @classmethod
    def setUpClass(cls):
        cls.server = serve(SITE)
        cls.url = cls.server.__enter__()
        cls.addClassCleanup(cls.server.__exit__, None, None, None)
        cls.browser = cls.BROWSER()
        cls.addClassCleanup(cls.browser.close)

    def setUp(self):
        self.browser.open(self.url)
        self.first_prompt("the greeting and first prompt")

    def first_prompt(self, what, part=False):
        """Waits for a game's greeting and first prompt, and checks that the
        field had the focus at the moment they showed, as a player may type at
        once: both are read in one snapshot of the page. Where the address
        names a part of the page (`part`), the browser's move there has the
        focus, as autofocus gives it."""
        def shown():
            lines, focused = self.browser.script(SHOWN)
            game = [text for kind, text in lines if kind == "game"]
            return game == HEAD + [prompt(1)] and [focused]
        [focused] = self.wait_for(shown, what)
        if not part:
            self.assertEqual(focused, "guess", f"the focus when {what} showed")

    def all_lines(self):
        return self.browser.script(LINES)

    def lines(self):
        """The lines of the game in progress, or of the last one."""
        lines = self.all_lines()
        return lines[len(lines) - lines[::-1].index(NEW_GAME):] if NEW_GAME in lines else lines

    def game(self):
        return [text for kind, text in self.lines() if kind == "game"]

    def player(self):
        return [text for kind, text in self.lines() if kind == "you"]

    def focused(self):
        return self.browser.script("return document.activeElement.id;")

    def wait_for(self, check, what):
        return poll(check, TIMEOUT, lambda: f"{what}; the page shows {self.lines()!r}")

    def send(self, text):
        """Types a line into the field with the focus, then Enter; returns the
        game's lines that answer it, once the game waits again or has ended."""
        self.assertEqual(self.focused(), "guess")
        self.browser.script(MARK)
        self.browser.type("#guess", text + ENTER)

        def answered():
            busy, new = self.browser.script(SINCE)
            return busy == "false" and any(kind == "you" for kind, _ in new) and new

        new = self.wait_for(answered, f"the game to take {text!r} and wait again")
        return [line for kind, line in new if kind == "game"]

    def bisect(self):
        """Wins the game in progress by halving; returns the guesses typed."""
        typed = []
        before = sum(line.startswith("Sprobuj") for line in self.game()) - 1  # attempts so far

        def ask(attempt, guess):
            typed.append(str(guess))
            answer = self.send(str(guess))
            if answer == [win(before + attempt)]:
                return win(attempt)
            self.assertEqual(answer[1:], [prompt(before + attempt + 1)])
            return answer[0]

        halving(ask)
        return typed

    def again_pinned(self):
        """Wins the game in progress, pins the page's clock, and starts the next game."""
        self.bisect()
        self.browser.script(PIN, SECONDS)
        self.browser.type("#again", ENTER)
        self.first_prompt("a new game")

    def test_a_won_game_stays_until_a_new_one_is_asked_for(self):
        typed = self.bisect()
        self.assertEqual(self.player(), typed)
        self.assertEqual(self.game()[-1], win(len(typed)))
        won = self.all_lines()
        # The console's habit, Enter after the win, and more guesses, start nothing.
        self.assertEqual(self.focused(), "guess")
        self.browser.keys(ENTER + "75" + ENTER + ENTER)
        time.sleep(0.5)
        self.assertEqual(self.all_lines(), won)
        self.assertEqual(self.focused(), "guess")
        # "Zagraj jeszcze raz" starts one, below the finished game.
        self.browser.type("#again", ENTER)
        self.wait_for(lambda: self.all_lines() == won + [NEW_GAME] + [
            ["game", line] for line in HEAD + [prompt(1)]], "a new game below the won one")
        self.assertEqual(self.focused(), "guess")

    def test_lines_are_the_programs(self):
        self.again_pinned()
        typed = ["abc", "", "5 9", "99999999999", "-7", "+0150", "  12x"]
        for line in typed:
            self.send(line)
        typed += self.bisect()
        self.assertEqual(self.game(), program(typed))
        self.assertEqual(self.player(), typed)

    def paste(self, text):
        """Pastes `text` into the field and sends it; returns how long that took."""
        started = time.monotonic()
        self.browser.script("const field = document.getElementById('guess');"
                            "field.value = arguments[0];"
                            "document.getElementById('guess-form').requestSubmit();", text)
        return time.monotonic() - started

    def test_the_first_focus_leaves_one_the_player_gave(self):
        """A player who puts the focus elsewhere while the game loads (on a
        slow phone, into a command to copy) keeps it there. (WebKit gives a
        link no focus, so the focus goes where every engine takes it.)"""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        shutil.copytree(SITE, folder, dirs_exist_ok=True)
        with open(os.path.join(folder, "elsewhere.js"), "w", encoding="utf-8") as f:
            f.write('document.addEventListener("DOMContentLoaded", () =>\n'
                    '  document.querySelector("pre[tabindex]").focus());\n')
        index = os.path.join(folder, "index.html")
        with open(index, encoding="utf-8") as f:
            page = f.read()
        with open(index, "w", encoding="utf-8") as f:
            f.write(page.replace('<script src="zgadywanka.js">',
                                 '<script src="elsewhere.js"></script><script src="zgadywanka.js">'))
        with serve(folder) as url:
            self.browser.open(url)
            self.first_prompt("the first prompt, the focus elsewhere", part=True)
            self.assertEqual(self.browser.script("return document.activeElement.tagName;"), "PRE")

    # The longest text a paste gives the field at once.
    PASTE = 1 << 20

    def test_a_long_paste(self):
        self.again_pinned()
        size = self.browser.script("return window.memory.buffer.byteLength;")
        # 1 MiB of text is refused at once, and echoed cut short.
        self.paste("x" * self.PASTE)
        self.wait_for(lambda: self.game()[-1].startswith("To nie jest"), "the text refused")
        self.assertLess(sum(len(text) for _, text in self.lines()), 1024)
        # 1 MiB of guesses is played through while the page goes on answering:
        # a page that froze would answer nothing before the paste was done.
        replies = [self.paste("1 " * (self.PASTE // 2))]
        started = time.monotonic()
        while self.game()[-1] != prompt(1 + self.PASTE // 2):
            before = time.monotonic()
            self.browser.script("return 1;")
            replies.append(time.monotonic() - before)
            self.assertLess(time.monotonic() - started, 120, "the paste was not played through")
            time.sleep(0.2)
        self.assertGreaterEqual(len(replies), 3, f"the page froze: {replies}")
        self.assertLess(max(replies), 5.0, f"the page froze: {replies}")
        lines = self.lines()
        self.assertLessEqual(len(lines), 1000)
        self.assertLess(sum(len(text) for _, text in lines), 64 * 1024)
        self.assertEqual(self.browser.script("return window.memory.buffer.byteLength;"), size)
        self.assertEqual(self.send("150"), ["za duzo...", prompt(2 + self.PASTE // 2)])

    def test_plays_with_no_network_after_one_visit(self):
        """After one visit the page loads and a game is won with the server
        gone, at each of its addresses, the manifest's start_url among them;
        a new release served later at the same address is taken up at the
        next visit."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        shutil.copytree(SITE, folder, dirs_exist_ok=True)
        with serve(folder, cached=False) as url:
            self.browser.open(url)
            self.first_prompt("the first visit's game")
            first = self.wait_for(lambda: self.browser.script(KEPT), "the page's files kept")
        with open(os.path.join(SITE, "zgadywanka.webmanifest"), encoding="utf-8") as f:
            start = json.load(f)["start_url"]  # where an installed page opens
        for address in ("index.html", "?utm_source=x", "index.html?utm_source=x#gra", start, ""):
            with self.subTest(address=address):
                self.browser.open(url + address)
                self.first_prompt("a game with no server", part="#" in address)
        self.bisect()
        release = next_release(folder, {"index.html": ("Zagraj teraz",
                                                       "Zagraj teraz w nowej wersji")})
        self.assertFalse(first.endswith(release), "a changed site, the same name")
        port = int(url.rstrip("/").rsplit(":", 1)[1])
        with serve(folder, port, cached=False):
            self.browser.open(url)
            self.wait_for(lambda: (self.browser.script(KEPT) or "").endswith(release),
                          "the new release's files kept, and the old ones dropped")
            self.browser.open(url)
            self.wait_for(lambda: "w nowej wersji" in self.browser.script(
                "return document.body.textContent;"), "the new release shown")
            self.first_prompt("the new release's game")

    def test_nothing_leaves_the_origin(self):
        self.bisect()
        loaded = self.browser.script(
            "return performance.getEntriesByType('resource').map((entry) => entry.name);")
        self.assertIn(self.url + "zgadywanka.wasm", loaded)
        for name in loaded:
            self.assertTrue(name.startswith(self.url), name)
        # The page's own policy refuses a request elsewhere and a script of its own text.
        refused = self.browser.script("""
          return (async () => {
            const refused = [];
            document.addEventListener("securitypolicyviolation",
                                      (event) => refused.push(event.effectiveDirective));
            const script = document.createElement("script");
            script.textContent = "window.ran = true;";
            document.body.append(script);
            await fetch("http://127.0.0.2:9/").catch(() => null);
            await new Promise((resolve) => setTimeout(resolve, 100));
            return [refused.sort(), window.ran === true];
          })();
        """)
        self.assertEqual(refused, [["connect-src", "script-src-elem"], False])


class InChromium(Page, unittest.TestCase):
    BROWSER = BROWSERS[0]

    def test_fits_a_phone(self):
        """On phones 320 and 360 pixels wide, the page is laid out at that width
        and needs no sideways scrolling. (Firefox has no such emulation.)"""
        for width in (320, 360):
            with self.subTest(width=width):
                self.browser.phone(width, 740)
                self.assertEqual(self.browser.script(
                    "return [innerWidth, document.documentElement.scrollWidth];"), [width, width])

    def test_a_long_game_on_a_phone(self):
        """On a phone's screen, after every answer of a long game the newest
        line is in view, in the transcript and on the screen, and *Zagraj
        jeszcze raz* is hidden until the game is won: in the second game as in
        the first."""
        self.browser.phone(360, 640)
        for game in (1, 2):
            for guess in ["0", "151"] * 10:
                self.send(guess)
                self.wait_for(lambda: self.browser.script(NEWEST_IN_VIEW),
                              f"the newest line in view in game {game}")
                self.assertTrue(self.browser.script(AGAIN_HIDDEN), f"game {game}")
            self.bisect()
            self.assertFalse(self.browser.script(AGAIN_HIDDEN), f"game {game} won")
            self.browser.tap("#again")
            self.first_prompt("the second game")
            self.assertTrue(self.browser.script(AGAIN_HIDDEN), "the second game")

    def test_a_first_visit_fetches_each_file_once_and_little(self):
        """A phone's first visit, counted at a server that has every file
        checked again at each use, is sent each file at most once, and all
        it is sent weighs at most 32 KiB, each file counted by its size
        under gzip -9, with the page's files kept for play with no network.
        (The browser may still ask whether a file it has is current, as it
        does for the page's icon: the answer, "not modified", sends none.) A
        repeat visit asks for nothing but the service worker, to see whether
        a new release is out."""
        self.browser.phone(360, 640)
        served = []
        with serve(SITE, served=served) as url:
            self.browser.open(url)
            self.first_prompt("the first visit's game")
            self.wait_for(lambda: self.browser.script(KEPT), "the page's files kept")
            sent = [(path, body) for path, status, body in served if status != 304]
            paths = [path for path, _ in sent]
            self.assertEqual(sorted(paths), sorted(set(paths)), f"a file sent twice: {served}")
            weight = sum(len(gzip.compress(body, 9)) for _, body in sent)
            self.assertLessEqual(weight, 32 * 1024, f"{weight} bytes: {sorted(paths)}")
            del served[:]
            self.browser.open(url)
            self.first_prompt("the second visit's game")
            self.assertLessEqual({path for path, _, _ in served}, {"/service-worker.js"})

    def test_a_release_served_in_part_is_refused(self):
        """A release whose files are uploaded one by one is refused while it is
        there in part (its page and worker, the last release's style sheet):
        the copy kept before goes on serving. Served whole, it is taken up."""
        old, new, part = (tempfile.mkdtemp() for _ in range(3))
        for folder in (old, new, part):
            self.addCleanup(shutil.rmtree, folder)
            shutil.copytree(SITE, folder, dirs_exist_ok=True)
        release = next_release(new, {"index.html": ("Zagraj teraz", "Zagraj teraz w nowej wersji"),
                                     "zgadywanka.css": ("}", "}\n")})
        for name in ("index.html", "service-worker.js"):
            shutil.copy(os.path.join(new, name), part)
        with serve(old) as url:
            self.browser.open(url)
            first = self.wait_for(lambda: self.browser.script(KEPT), "the old release kept")
        port = int(url.rstrip("/").rsplit(":", 1)[1])
        with serve(part, port, cached=False):
            self.browser.open(url)
            self.assertEqual(self.browser.script(UPDATE), "redundant")
            self.assertEqual(self.browser.script(KEPT), first)
        self.browser.open(url)
        self.first_prompt("the old release's game")
        with serve(new, port, cached=False):
            self.browser.open(url)
            self.wait_for(lambda: (self.browser.script(KEPT) or "").endswith(release),
                          "the whole new release kept")

    def test_copies_on_one_origin_keep_their_own(self):
        """Two copies of the site on one origin (a test folder beside the live
        one) each keep their files under a name of their own, and a new
        release of one drops only that copy's old files."""
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        for copy in ("a", "b"):
            shutil.copytree(SITE, os.path.join(root, copy))
        with serve(root) as url:
            for count, copy in enumerate(("a", "b"), 1):
                self.browser.open(f"{url}{copy}/")
                kept = self.wait_for(lambda: len(self.browser.script(CACHES) or []) == count and
                                     self.browser.script(CACHES), f"copy {copy} kept")
            self.assertEqual([name.split(" ")[1] for name in kept], ["/a/", "/b/"])
            release = next_release(os.path.join(root, "a"), {"zgadywanka.css": ("}", "}\n")})
            self.browser.open(f"{url}a/")
            self.wait_for(lambda: self.browser.script(CACHES) == sorted(
                [kept[0].rsplit(" ", 1)[0] + " " + release, kept[1]]),
                "copy a's new release kept, copy b's files untouched")

    def test_installable(self):
        """Chromium would install the page as an app: its manifest, icons and
        service worker are all there."""
        self.wait_for(lambda: self.browser.script(KEPT), "the page's files kept")
        self.assertEqual(self.browser.installability_errors(), [])

    def test_a_tap_on_send_keeps_the_keyboard_open(self):
        """A tap on 'Wyślij' sends the guess and leaves the focus in the field,
        so that a phone's keyboard stays open; nothing is disabled."""
        self.browser.phone(360, 740)
        for attempt, guess in enumerate(("0", "151"), 1):
            self.browser.keys(guess)
            self.browser.tap("#guess-form button")
            self.wait_for(lambda: self.game()[-1] == prompt(attempt + 1), "the answer to a tap")
            self.assertEqual(self.focused(), "guess")
        self.assertEqual(self.player(), ["0", "151"])
        self.assertEqual(self.browser.script(
            "const field = document.getElementById('guess');"
            "const send = field.form.querySelector('button');"
            "return [field.disabled, field.readOnly, send.disabled];"),
            [False, False, False])

    def test_what_a_screen_reader_is_given(self):
        """The log and the status are in the accessibility tree, with their
        roles, names and live settings, before, during and after a game; the
        game's lines are in it once, and the player's echoed lines are not."""
        def tree():
            return self.browser.accessible()

        def only(role):
            found = [node for node in tree() if node[0] == role]
            self.assertEqual(len(found), 1, f"one {role}: {found}")
            return found[0]

        def texts():
            return [name for role, name, _ in tree() if role == "StaticText"]

        for stage in ("before", "during", "after"):
            with self.subTest(stage):
                if stage == "during":
                    self.send("abc")
                    self.send("0")
                elif stage == "after":
                    self.bisect()
                _, name, log = only("log")
                self.assertEqual((name, log.get("live"), log.get("busy", False)),
                                 ("Przebieg gry", "polite", False))
                _, _, status = only("status")
                self.assertEqual(status.get("live"), "polite")
                shown = texts()
                for line in self.game():
                    if line:
                        self.assertIn(line, shown)
                for line in self.player():
                    self.assertNotIn(line, shown)
        self.assertIn("Koniec gry. Gratulacje!", texts())


class InFirefox(Page, unittest.TestCase):
    BROWSER = BROWSERS[1]


class InWebKit(Page, unittest.TestCase):
    BROWSER = BROWSERS[2]
    PASTE = 524288  # WebKit's text fields keep at most this many characters


# The page's status, whether the log is busy, and the log's lines.
STATE = """
return {status: document.getElementById('status').textContent,
        busy: document.getElementById('transcript').getAttribute('aria-busy'),
        lines: [...document.querySelectorAll('#transcript > div')]
               .map((line) => [line.className, line.textContent])};
"""


class Troubles(unittest.TestCase):
    """What the page says when the game cannot start or ends oddly, in
    Chromium: the script that says it is the same in every browser. Each
    case is a site whose module is missing, broken or a small fixture, or
    the page opened as a file; the status names the cause, nothing is left
    busy, and a last line without a line end is still shown."""

    @classmethod
    def setUpClass(cls):
        cls.browser = BROWSERS[0]()
        cls.addClassCleanup(cls.browser.close)

    def site(self, module):
        """A copy of the site whose module is the file `module`, or none."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        shutil.copytree(SITE, folder, dirs_exist_ok=True)
        os.remove(os.path.join(folder, "zgadywanka.wasm"))
        if module:
            shutil.copy(module, os.path.join(folder, "zgadywanka.wasm"))
        return folder

    def test_causes(self):
        broken = os.path.join(tempfile.mkdtemp(), "broken.wasm")
        self.addCleanup(shutil.rmtree, os.path.dirname(broken))
        with open(broken, "wb") as f:
            f.write(b"\0asm not really")
        for name, module, served, says, lines in [
                ("no module", None, True, "serwer odpowiedział kodem 404.", []),
                ("a broken module", broken, True, "Plik gry jest uszkodzony", []),
                ("opened as a file", MODULE, False, "otwarta z pliku", []),
                ("a last line without a line end", os.environ["ZGADYWANKA_LAST_LINE"], True,
                 "Gra zakończyła się nieoczekiwanie.", [["game", "no file"]])]:
            with self.subTest(name):
                folder = self.site(module)
                if served:
                    with serve(folder) as url:
                        self.browser.open(url)
                        state = self.settled()
                else:
                    self.browser.open(f"file://{folder}/index.html")
                    state = self.settled()
                self.assertIn(says, state["status"])
                self.assertEqual(state["busy"], "false")
                self.assertEqual(state["lines"], lines)

    def settled(self):
        """The page once its status no longer says that the game is loading."""
        def state():
            found = self.browser.script(STATE)
            return None if found["status"].startswith("Ładowanie") else found
        return poll(state, TIMEOUT, lambda: f"the page to settle: {self.browser.script(STATE)!r}")

if __name__ == "__main__":
    unittest.main()
