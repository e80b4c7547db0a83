"""The game played over live pipes: every line can be read before the next input is sent.
Guards a missing flush, which leaves a player waiting for a prompt."""

import unittest

from player import BAD, COMMAND, HEAD, LARGE, SMALL, Player, hidden, needs, pinned, prompt, win

needs("ZGADYWANKA", faketime=True)


class LivePipes(unittest.TestCase):
    """Every line can be read before the next input is sent."""

    def test_bisection_on_the_real_clock_wins(self):
        with Player(COMMAND) as player:
            _, attempts = player.bisect()
            self.assertLessEqual(attempts, 8)
            self.assertEqual(player.finish(), (b"", b"", 0))

    def test_two_numbers_on_one_line_answer_two_prompts(self):
        n = hidden()
        with Player(COMMAND, env=pinned()) as player:
            self.assertEqual(player.lines(3), HEAD + [prompt(1)])
            player.send(f"{n - 1} {n + 1}")
            self.assertEqual(player.lines(4), [SMALL, prompt(2), LARGE, prompt(3)])
            player.send(str(n))
            self.assertEqual(player.line(), win(3))
            self.assertEqual(player.finish(), (b"", b"", 0))

    def test_refusal_is_seen_before_more_input(self):
        with Player(COMMAND, env=pinned()) as player:
            self.assertEqual(player.lines(3), HEAD + [prompt(1)])
            player.send("abc")
            self.assertEqual(player.line(), BAD)
            player.send(str(hidden()))
            self.assertEqual(player.line(), win(1))
            self.assertEqual(player.finish(), (b"", b"", 0))


if __name__ == "__main__":
    unittest.main()
