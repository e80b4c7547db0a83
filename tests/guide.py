"""The players' guide, INSTRUKCJA.txt, held to what the program beside it does.

`Statements` holds the guide's words, for either system, where they differ (how
the game starts, a closed pipe, Ctrl+Z, the closing pause): each one a guide
makes is played on its own program, so another system's truth fails, and so
does saying neither. tests/windows and tests/static give their console."""

import re
import signal

from player import BAD, COMMAND, END, GREETING, SMALL, Player, prompt, run, transcript, win

SECTION = re.compile(r"^([A-ZĄĆĘŁŃÓŚŹŻ][A-ZĄĆĘŁŃÓŚŹŻ ]+)$", re.MULTILINE)
EXAMPLE_INDENT = " " * 14  # an indented block within a section, as groff sets it


def read(path, encoding):
    """The guide's text, and its sections by heading."""
    with open(path, encoding=encoding, newline="") as f:
        text = f.read().replace("\r\n", "\n")
    parts = SECTION.split(text)
    return text, dict(zip(parts[1::2], parts[2::2]))


def words(text):
    return " ".join(text.split())


def example(sections):
    """The lines of the guide's example game, after the command that starts it."""
    lines = [line[len(EXAMPLE_INDENT):] for line in sections["PRZYKŁAD"].split("\n")
             if line.startswith(EXAMPLE_INDENT)]
    return lines[1:]


def closed_pipe():
    """The program's status and standard error when whatever reads its output
    through a pipe has gone, mid-game: the signal at its default, as a shell leaves it."""
    with Player(COMMAND, timeout=120) as player:
        player.wait_for(prompt(1))
        player.proc.stdout.close()
        player.send("0")  # always too small: an answer to write
        return player.proc.wait(timeout=120), player.proc.stderr.read()


def out_lines(out):
    return out.decode("ascii").replace("\r\n", "\n").split("\n")[:-1]


class Statements:
    """What the guide says on each concern where the systems differ, checked
    on the program. The module gives GUIDE, ENCODING, `after_win(key)`,
    `start_in_folder(command)` and CONSOLE_PAUSE (what a console of its own
    shows after the win, or None)."""

    @classmethod
    def setUpClass(cls):
        cls.text, cls.sections = read(cls.GUIDE, cls.ENCODING)
        cls.words = words(cls.text)

    def said(self, pattern):
        return re.search(pattern, self.words)

    def one_of(self, concern, *patterns):
        """The statement the guide makes on `concern`, of those known; fails on none or two."""
        found = [match for match in map(self.said, patterns) if match]
        self.assertEqual(len(found), 1, f"the guide says {len(found)} of the known statements "
                                        f"on {concern}: {patterns}")
        return patterns.index(found[0].re.pattern), found[0]

    def test_how_the_game_starts(self):
        which, said = self.one_of(
            "starting the game from a command line",
            r"W wierszu polecenia \(cmd\), w folderze gry, grę uruchamia polecenie (\S+), "
            r"a w programie PowerShell polecenie (\S+),",
            r"w folderze rozpakowanego archiwum \.tar\.gz: (\S+)\)")
        # PowerShell's command is started by the command prompt too: no PowerShell runs here.
        for command in said.groups():
            with self.subTest(command):
                self.assertTrue(self.start_in_folder(command).startswith(GREETING),
                                f"{command} does not start the game in its folder")

    def test_a_closed_pipe(self):
        write_failed = self.said(r'standardowe wyjście \(na przykład dysk jest pełny albo '
                                 r'wyjście zamknięte\), program od razu przerywa grę, pisze na '
                                 r'standardowe wyjście błędów "([^"]+)" i kończy się z kodem (\d)')
        self.assertTrue(write_failed, "the guide does not say what a failed write does")
        which, _ = self.one_of(
            "a closed pipe",
            r"Tak samo gra kończy się, gdy program, który czyta jej wyniki przez potok, "
            r"zakończy się wcześniej\.",
            r"Gdy program, który czyta wyniki gry przez potok, zakończy się wcześniej, system "
            r"kończy grę sygnałem SIGPIPE")
        status, err = closed_pipe()
        if which == 0:  # as a failed write
            self.assertEqual((status, out_lines(err)),
                             (int(write_failed.group(2)), [write_failed.group(1)]))
        else:
            self.assertEqual((status, err), (-signal.SIGPIPE, b""))

    def test_ctrl_z_in_piped_input(self):
        which, _ = self.one_of(
            "Ctrl+Z in a file or a pipe",
            r"Znak Ctrl\+Z \(bajt 26\) kończy dane także w pliku i w potoku",
            r"Znak Ctrl\+Z \(bajt 26\) nie kończy tu danych: jest znakiem sterującym jak inne "
            r"i zostaje odrzucony")
        out, _, status = run(COMMAND, b"0\n\x1a\n", timeout=120)
        after = [END] if which == 0 else [BAD, END]
        self.assertEqual((out_lines(out), status),
                         (out_lines(transcript([prompt(1), SMALL, prompt(2)] + after)), 1))

    def test_the_pause_after_a_win(self):
        which, _ = self.one_of(
            "the closing pause",
            r"program wywołuje polecenie konsoli pause, które prosi o naciśnięcie dowolnego "
            r"klawisza i czeka na nie",
            r"program prosi o naciśnięcie klawisza Enter i czeka na nie")
        lines = example(self.sections)
        wins = [i for i, line in enumerate(lines) if re.fullmatch(win(r"\d+"), line)]
        self.assertTrue(wins, f"the example is not won: {lines}")
        shown = lines[wins[-1] + 1:]
        if self.said(r"Po ostatnim wierszu gry konsola prosi w języku systemu o naciśnięcie "
                     r"dowolnego klawisza\."):
            self.assertIsNotNone(self.CONSOLE_PAUSE, "no console here asks for a key itself")
            shown.append(self.CONSOLE_PAUSE)
        # A key that is not Enter, then Enter: which of them ends the pause.
        after, status_after_key, status_after_enter = self.after_win("x")
        self.assertEqual(after, shown, "what the example shows after its win")
        if which == 0:
            self.assertEqual(status_after_key, 0, "any key does not end the pause")
        else:
            self.assertEqual((status_after_key, status_after_enter), (None, 0))

