"""The game as a desktop finds it: its menu entry, icon and AppStream metadata,
and a game started from the menu entry in a real terminal window.

The installed menu entry passes desktop-file-validate and the metadata
`appstreamcli validate --strict`, naming this version. Then, installed into a
staging folder, the game is started from its menu entry by `gio launch` under
Xvfb, which opens it in xterm: it greets, a typed game wins, the window stays
open asking for Enter, and Enter closes it. ZGADYWANKA_SCREENSHOT=FILE keeps
the screen after the win in FILE, in xwd's format (`convert xwd:FILE shot.png`
makes a PNG). Added with ZGADYWANKA_DESKTOP_TESTS."""

import os
import re
import subprocess
import tempfile
import time
import unittest

from player import (GREETING, PRESS_ENTER, end_all_since, hidden, needs, pinned, poll, prompt,
                    staged, tool, win)

needs("ZGADYWANKA", "ZGADYWANKA_BUILD_DIR", "ZGADYWANKA_VERSION", "ZGADYWANKA_ID", "CMAKE_COMMAND",
      tools=("desktop-file-validate", "appstreamcli", "Xvfb", "xterm", "xdotool", "gio"),
      faketime=True)
ID = os.environ["ZGADYWANKA_ID"]
TIMEOUT = 30


def wait_until(what, check):
    """Waits for `check()` to hold; fails naming `what` when it does not in time."""
    poll(check, TIMEOUT, lambda: what)


def appstream_issues(metainfo):
    """What `appstreamcli validate --strict` finds in the metadata, one line an issue.

    The metadata is written for AppStream 1.0, whose <developer> element the
    AppStream of Debian 12 (0.16) does not know yet: there that one note, and
    nothing else, is let pass."""
    done = subprocess.run([tool("appstreamcli"), "validate", "--no-net", "--strict", metainfo],
                          capture_output=True, text=True, check=False)
    found = [line for line in done.stdout.splitlines() if re.match(r"[EWI]: ", line)]
    if done.returncode != 0 and not found:
        return [done.stdout + done.stderr]  # it failed without naming an issue
    version = subprocess.run([tool("appstreamcli"), "--version"], capture_output=True, text=True,
                             check=True).stdout
    if re.search(r"AppStream version: 0\.", version):
        found = [line for line in found if not line.endswith(": unknown-tag developer")]
    return found


class Metadata(unittest.TestCase):
    """The installed files validate, and the icon is where the entry names it."""

    def test_entry_icon_and_metainfo(self):
        with tempfile.TemporaryDirectory() as root:
            usr = staged(root)
            entry = os.path.join(usr, "share/applications", ID + ".desktop")
            metainfo = os.path.join(usr, "share/metainfo", ID + ".metainfo.xml")
            # desktop-file-validate warns with status 0, so a clean entry is one it says nothing of.
            done = subprocess.run([tool("desktop-file-validate"), entry], capture_output=True,
                                  text=True, check=False)
            self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
            self.assertEqual(appstream_issues(metainfo), [])
            with open(entry, encoding="utf-8") as f:
                fields = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
            self.assertEqual((fields["Terminal"], fields["Categories"], fields["Icon"]),
                             ("true", "Game;LogicGame;", ID))
            self.assertTrue(os.path.exists(
                os.path.join(usr, "share/icons/hicolor/scalable/apps", ID + ".svg")))
            with open(metainfo, encoding="utf-8") as f:
                self.assertIn(f'<release version="{os.environ["ZGADYWANKA_VERSION"]}"', f.read())


class Menu(unittest.TestCase):
    """Started from its menu entry as a desktop starts it, the game plays in a
    terminal window that stays open after the win until Enter is pressed."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        ready_r, ready_w = os.pipe()
        # Xvfb picks a free display and writes its number to the pipe.
        self.server = subprocess.Popen([tool("Xvfb"), "-displayfd", str(ready_w), "-screen", "0",
                                        "800x600x24", "-nolisten", "tcp"],
                                       pass_fds=[ready_w], stderr=subprocess.DEVNULL)
        os.close(ready_w)
        self.addCleanup(self.server.wait)
        self.addCleanup(self.server.terminate)
        with os.fdopen(ready_r) as ready:
            self.display = ":" + ready.readline().strip()

    def xdotool(self, *args):
        return subprocess.run([tool("xdotool"), *args], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True, check=False).stdout.split()

    def test_played_from_the_menu_entry(self):
        self.addCleanup(end_all_since, time.time())
        usr = staged(os.path.join(self.tmp.name, "root"))
        screen_log = os.path.join(self.tmp.name, "screen")
        resources = os.path.join(self.tmp.name, "resources")
        # xterm keeps what it shows in the file, whatever class the desktop's
        # terminal gives it: Debian 13 starts it as uxterm in a UTF-8 locale.
        with open(resources, "w") as f:
            f.write(f"*logging: true\n*logFile: {screen_log}\n")
        env = dict(pinned(), DISPLAY=self.display, XENVIRONMENT=resources, HOME=self.tmp.name,
                   PATH=os.path.join(usr, "games") + os.pathsep + os.path.join(usr, "bin")
                   + os.pathsep + os.environ["PATH"],
                   # The clock is pinned in the game alone, not in gio or the terminal.
                   FAKETIME_ONLY_CMDS="zgadywanka", DONT_FAKE_MONOTONIC="1")
        subprocess.run([tool("gio"), "launch", os.path.join(usr, "share/applications",
                                                            ID + ".desktop")],
                       env=env, check=True, timeout=TIMEOUT)

        def screen():
            try:
                with open(screen_log, "rb") as f:
                    return f.read().decode("ascii", "replace").replace("\r", "")
            except FileNotFoundError:
                return ""

        def window():
            return self.xdotool("search", "--onlyvisible", "--class", "xterm")

        wait_until("a terminal window with the game's first prompt",
                   lambda: window() and prompt(1) in screen())
        [terminal] = window()
        self.assertTrue(screen().startswith(GREETING + "\n\n" + prompt(1)), screen())
        self.xdotool("mousemove", "--window", terminal, "20", "20")  # focus follows the pointer
        self.xdotool("type", "--delay", "50", f"{hidden()}\n")
        wait_until("the win and the request to press Enter", lambda: PRESS_ENTER in screen())
        self.assertIn(f"{prompt(1)}\n{hidden()}\n{win(1)}\n{PRESS_ENTER}\n", screen())
        self.screenshot()
        time.sleep(1)
        self.assertEqual(window(), [terminal], "the window closed before Enter")
        self.xdotool("key", "Return")
        wait_until("the window to close after Enter", lambda: not window())

    def screenshot(self):
        """With ZGADYWANKA_SCREENSHOT set, keeps the screen after the win in that
        file (xwd's format), for a person to look at."""
        if os.environ.get("ZGADYWANKA_SCREENSHOT"):
            with open(os.environ["ZGADYWANKA_SCREENSHOT"], "wb") as f:
                subprocess.run([tool("xwd"), "-root", "-silent", "-display", self.display],
                               stdout=f, check=True)


if __name__ == "__main__":
    unittest.main()
