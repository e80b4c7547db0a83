"""The cross-built Windows program played in a real Windows console, as a player would.

In a pseudo-terminal Wine gives the program a Windows console; tmux holds that
terminal, takes the keys and shows the screen as a player sees it. A game is
typed to a win, every line on the screen is checked in order, then one key
with no Enter ends the pause with status 0.

Wine's console takes the terminal over only when the program first reads.
Until then the terminal still edits lines and echoes keys itself, so a key
typed in that moment is shown twice, by the terminal and again by the console
("7575" for 75), and an Enter reaches the console as Ctrl+J. A player who
types ahead of the first prompt sees this too; it is how Wine's console
starts, not the program. Keys are therefore typed, as by a player answering
the prompt, only once the console has taken the terminal.
"""

import os
import shlex
import subprocess
import tempfile
import termios
import time
import unittest
from signal import SIGCHLD

import wine
from player import COMMAND, HEAD, halving, poll, prompt, tool, win

PAUSE = "Press any key to continue..."  # the console's own pause


class Console:
    """A terminal of its own, with the game started in it under Wine."""

    def __init__(self, command, timeout=120):
        self.timeout = timeout
        self.tmp = tempfile.TemporaryDirectory()
        self.socket = os.path.join(self.tmp.name, "tmux")
        config = os.path.join(self.tmp.name, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g remain-on-exit on\n")  # keeps the exit status to read
        self.tmux("-f", config, "new-session", "-d", "-x", "100", "-y", "50", shlex.join(command))
        self.terminal = self.tmux("display-message", "-p", "#{pane_tty}").strip()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.tmux("kill-server", check=False)
        self.tmp.cleanup()

    def tmux(self, *args, check=True):
        return subprocess.run([tool("tmux"), "-S", self.socket, *args], capture_output=True,
                              text=True, check=check).stdout

    def screen(self):
        """The lines on the screen, the scrolled-off ones too, without trailing blanks."""
        return self.tmux("capture-pane", "-p", "-J", "-S", "-").rstrip("\n").split("\n")

    def wait_for(self, wanted):
        """The screen once it shows a line that `wanted` accepts."""

        def shown():
            lines = self.screen()
            if any(wanted(line) for line in lines):
                return lines
            if self.exit_status() is not None:
                raise AssertionError(f"the game ended first; screen: {lines!r}")
            return None

        return poll(shown, self.timeout, lambda: f"the line waited for; screen: {self.screen()!r}")

    def type(self, text):
        self.wait_for_console_input()
        self.tmux("send-keys", "-l", text)

    def press(self, key):
        self.wait_for_console_input()
        self.tmux("send-keys", key)

    def wait_for_console_input(self):
        """Returns once the console reads the keys itself: it has turned the terminal's echo off."""

        def echo_off():
            terminal = os.open(self.terminal, os.O_RDONLY | os.O_NOCTTY)
            try:
                return not termios.tcgetattr(terminal)[3] & termios.ECHO
            finally:
                os.close(terminal)

        poll(echo_off, self.timeout, lambda: "the console to take the terminal")

    def exit_status(self):
        """The game's exit status, or None while it runs; -N if signal N killed it.

        tmux can mark the pane dead, its terminal closed, before it has the
        game's status, and when the game ends just as the terminal closes it
        can miss the game's SIGCHLD and leave it a zombie: a dead pane with no
        status yet has the signal sent to tmux again, and is asked again.
        """
        dead, status, signal, server = self.tmux(
            "display-message", "-p",
            "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}:#{pid}").strip().split(":")
        if dead != "1":
            return None
        if not status + signal:
            os.kill(int(server), SIGCHLD)
            return None
        return int(status) if status else -int(signal)

    def wait_for_exit(self):
        """The game's exit status once it has ended."""
        poll(lambda: self.exit_status() is not None, self.timeout, lambda: "the game's end")
        return self.exit_status()


class Play(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        wine.prepare()

    def test_typed_game_to_a_win_then_any_key_ends_the_pause(self):
        with Console(COMMAND) as console:
            console.wait_for(lambda line: line == prompt(1))
            seen = HEAD[:]

            def ask(attempt, guess):
                console.type(str(guess))
                console.press("Enter")
                lines = console.wait_for(lambda line: line in (prompt(attempt + 1), win(attempt)))
                # Below the prompt and the number typed to it, wherever the console put them.
                answer = lines[lines.index(prompt(attempt)) + 2]
                seen.extend([prompt(attempt), str(guess), answer])
                return answer

            halving(ask)

            # Everything a player saw, in order: no line lost, doubled or out of place.
            self.assertEqual(console.wait_for(lambda line: line == PAUSE), seen + [PAUSE])
            time.sleep(1)
            self.assertIsNone(console.exit_status(), "the console did not wait for a key")
            console.type("x")  # one key, no Enter
            self.assertEqual(console.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
