"""The game on a pseudo-terminal: after a win it waits for Enter.

Neither the rest of the winning line nor Enter typed ahead may end the wait;
end of input does. With its output redirected to a file, the game, which
could not show its request for Enter, ends at the win. The web build leaves
the wait out: it ends at the win."""

import tempfile
import time
import unittest

from player import COMMAND, PRESS_ENTER, WEB, Player, hidden, needs, pinned, prompt, win

needs("ZGADYWANKA", faketime=True)


class Terminal(unittest.TestCase):
    """On a terminal a won game waits for Enter before it exits."""

    def play(self, **options):
        return Player(COMMAND, terminal=True, env=pinned(), **options)

    def test_after_a_win(self):
        if WEB:
            self.check_no_wait()
            return
        n = hidden()
        # What the player types from the first prompt on, then the key that
        # must end the wait: neither the rest of the winning line nor an Enter
        # typed ahead may end it.
        for name, typed, key in [
                ("Enter", f"{n}\n", "\n"),
                ("the rest of the winning line does not end the wait", f"{n} and more\n", "\n"),
                ("Enter typed ahead does not end the wait", f"{n}\n\n\n", "\n"),
                ("end of input ends the wait", f"{n}\n", "\x04")]:
            with self.subTest(name), self.play() as player:
                player.wait_for(prompt(1))
                player.type(typed)
                player.wait_for(win(1))
                player.wait_for(PRESS_ENTER)
                time.sleep(0.5)
                self.assertIsNone(player.proc.poll(), "the game did not wait for Enter")
                player.type(key)
                self.assertEqual(player.proc.wait(timeout=20), 0)

    def test_no_wait_with_the_output_in_a_file(self):
        """zgadywanka > game.txt: the request for Enter would go into the
        file, unseen, so the game does not wait."""
        with tempfile.TemporaryFile() as output:
            with self.play(stdout=output) as player:
                player.type(f"{hidden()}\n")
                self.assertEqual(player.proc.wait(timeout=20), 0)
            output.seek(0)
            self.assertEqual(output.read().decode("ascii").splitlines()[-1], win(1))

    def check_no_wait(self):
        """The web build leaves the wait out on purpose (a page has no console
        to close): it ends at the win, with status 0, and asks for no Enter."""
        with self.play() as player:
            player.wait_for(prompt(1))
            player.type(f"{hidden()}\n")
            self.assertEqual(player.proc.wait(timeout=20), 0)
            self.assertNotIn(PRESS_ENTER, "\n".join(player.shown()))
            self.assertIn(win(1), player.shown())


if __name__ == "__main__":
    unittest.main()
