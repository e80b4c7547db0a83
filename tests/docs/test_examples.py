"""The example games in the README and in the manual page are what the real
program shows: each is played on a pseudo-terminal, as its reader would
type it, with the clock pinned at a second that draws the number the example
wins with, and the screen must read exactly as the example, line for line,
down to the request to press Enter. Guards an example that drifts from the
game when either changes."""

import calendar
import os
import re
import time
import unittest

from player import GAME, PINNED, PRESS_ENTER, SOURCE, Player, hidden_number, needs, pinned

needs("ZGADYWANKA", faketime=True)


def example(name, pattern):
    """The lines of the example game in the file `name`, after `$ zgadywanka`."""
    with open(os.path.join(SOURCE, name), encoding="utf-8") as f:
        found = re.search(pattern, f.read(), re.DOTALL | re.MULTILINE)
    if not found:
        raise AssertionError(f"{name} shows no example game")
    return found.group(1).split("\n")


def linux_lines(page_lines):
    """The lines of the manual page that man shows: the page's register
    windows, unset, leaves out those for the Windows downloads' guide alone."""
    shown = [line.removeprefix(".if !\\n[windows] ") for line in page_lines
             if not line.startswith(".if \\n[windows] ")]
    if shown[:1] != ["$ zgadywanka"]:
        raise AssertionError(f"the manual page's example starts {shown[:1]}, not $ zgadywanka")
    return shown[1:]


EXAMPLES = {
    "README.md": example("README.md", r"^```\n\$ zgadywanka\n(.*?)\n```"),
    "zgadywanka.6.in": linux_lines(example("zgadywanka.6.in", r"^\.RS\n(.*?)\n\.RE")),
}


def second_drawing(number):
    """A second, from the pinned one on, at which the game draws `number`."""
    start = calendar.timegm(time.strptime(PINNED, "%Y-%m-%d %H:%M:%S"))
    for second in range(start, start + 5000):
        when = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(second))
        if hidden_number(when) == number:
            return when
    raise AssertionError(f"no second draws {number}")


def screen_of(typed, when):
    """What a terminal shows of a game played at `when`: each line of `typed`
    typed after the prompt before it, then Enter after the win."""
    with Player([GAME], terminal=True, env=pinned(when)) as player:
        for line in typed:
            player.wait_for("Sprobuj")
            player.type(line + "\n")
        player.wait_for(PRESS_ENTER)
        player.type("\n")
        player.proc.wait(timeout=20)
        return player.shown()


class Examples(unittest.TestCase):

    def test_examples_are_the_games_own(self):
        for name, lines in EXAMPLES.items():
            with self.subTest(name):
                typed = [line for line in lines if re.fullmatch(r"[+-]?\d+", line)]
                shown = screen_of(typed, second_drawing(int(typed[-1])))
                self.assertEqual(shown[:len(lines)], lines)
                self.assertEqual("".join(shown[len(lines):]), "", "more after the example")


if __name__ == "__main__":
    unittest.main()
