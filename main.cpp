// zgadywanka - guess the whole number from 1 to 150 that the program thinks of.
//
// Every guess is answered "Za malo..." (too small) or "za duzo..." (too large)
// until it is right; the win line gives the number of attempts.
//
// Unusual input is handled on purpose, all of it in read_guess():
//   - blank lines and other white space are no attempt;
//   - several numbers on one line answer successive prompts;
//   - a number of any length is compared by its true value, so one beyond the
//     32-bit range is simply too small or too large;
//   - text that is not a number (letters, a lone sign, NUL bytes) is refused
//     with a request for a whole number, and the rest of its line is dropped;
//   - end of input before a win ends the game with status 1;
//   - input that is not ready yet (a non-blocking pipe) is waited for.
// Input that cannot be read (a folder, a file open for writing only) and
// output that cannot be written (a full disk, a closed output, a broken pipe
// whose signal is ignored) end the game at once with status 2 and a line on
// standard error, so a failure is never taken for the end of the game.
// Memory stays flat whatever the length of a line.
// Built as WebAssembly for the browser (__wasi__), it plays the same game;
// only the closing wait is left out, as a page has no console to close.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif !defined(__wasi__)
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

static_assert(sizeof(int) * CHAR_BIT == 32, "the game's integers are 32-bit");

static int liczba, strzal, ile_prob;

// Writes one whole line and flushes it, so it is seen before the next read.
// Every line goes through here, so a failed write cannot go unnoticed.
static void say(const char *text)
{
    if (std::fputs(text, stdout) == EOF || std::fputc('\n', stdout) == EOF ||
        std::fflush(stdout) == EOF) {
        std::fputs("Nie mozna pisac na standardowe wyjscie - gra przerwana.\n", stderr);
        std::exit(2);
    }
}

// Writes a line made of head, the number n and tail, as say() does.
static void say(const char *head, int n, const char *tail)
{
    char line[80];
    (void)std::snprintf(line, sizeof line, "%s%d%s", head, n, tail);
    say(line);
}

// Reads one character; EOF means the end of input, never a failed read,
// which ends the game here as a failed write does in say().
static int next_char()
{
    for (;;) {
        const int c = std::getchar();
        if (c != EOF || std::ferror(stdin) == 0)
            return c;
#if !defined(_WIN32) && !defined(__wasi__)
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            // A non-blocking input with nothing in it yet: wait until there is.
            std::clearerr(stdin);
            pollfd input = {STDIN_FILENO, POLLIN, 0};
            (void)poll(&input, 1, -1);
            continue;
        }
#endif
        std::fputs("Nie mozna czytac ze standardowego wejscia - gra przerwana.\n", stderr);
        std::exit(2);
    }
}

// Drops input up to and including the end of the line that holds c;
// returns EOF when the input ended first.
static int skip_line(int c)
{
    while (c != '\n' && c != EOF)
        c = next_char();
    return c;
}

// Reads the number whose first digit is c. Past 2^31 the magnitude stops
// growing: every such value lies beyond the 32-bit range, and being too small
// or too large is all the comparison with the hidden number needs of it.
static int read_number(int c, bool negative)
{
    long long magnitude = 0;
    while (std::isdigit(c) != 0) {
        if (magnitude <= 2147483648LL)
            magnitude = magnitude * 10 + (c - '0');
        c = next_char();
    }
    if (c != EOF)
        std::ungetc(c, stdin); // the next read starts there
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT_MIN)
        return INT_MIN;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Reads the next guess into strzal; returns false at end of input.
// Bad text is refused here, so the caller only ever sees a guess or the end.
static bool read_guess()
{
    for (;;) {
        int c = next_char();
        while (std::isspace(c) != 0)
            c = next_char();
        if (c == EOF)
            return false;

        const bool negative = c == '-';
        if (c == '-' || c == '+')
            c = next_char();
        if (std::isdigit(c) != 0) {
            strzal = read_number(c, negative);
            return true;
        }
        say("To nie jest liczba. Podaj liczbe calkowita.");
        (void)skip_line(c);
    }
}

#if defined(_WIN32)
// Whether the output is a console window, asked as Windows tells one apart:
// _isatty() is true for any character device, NUL too, where nobody sees.
static bool output_is_console()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}
#endif

// Keeps a won game on the screen until the player has read it.
static void pause_before_exit()
{
#if defined(_WIN32)
    // With the output in a file, a pipe or NUL nobody would see the request,
    // and the game would seem stuck; a double-clicked game's console waits.
    if (!output_is_console())
        return;
    std::system("pause"); // NOLINT(cert-env33-c): the console's own pause is wanted
#elif defined(__wasi__)
    // In a browser there is no console window to close: the page keeps the
    // finished game in view and offers a new one itself.
#else
    // Without a terminal nobody is there to press a key, and a shell has no
    // "pause" command, so there is nothing to wait for; with the output
    // redirected (zgadywanka > game.txt) nobody would see the request, and
    // the game would seem stuck.
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0)
        return;
    // What was left on the winning line, and anything typed ahead, must not
    // end the wait: only an Enter pressed after the request does.
    if (skip_line(next_char()) == EOF)
        return;
    tcflush(STDIN_FILENO, TCIFLUSH);
    say("Nacisnij Enter, aby zakonczyc...");
    (void)skip_line(next_char());
#endif
}

int main()
{
    say("Witaj, pomyslalem liczbe 1...150!!!");
    say("");

    // The draw is meant to repeat within one second of the clock: a game, not a secret.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // NOLINTNEXTLINE(cert-msc30-c,cert-msc50-cpp)
    liczba = std::rand() % 150 + 1;

    while (strzal != liczba) {
        if (ile_prob < INT_MAX) // billions of attempts must not overflow
            ++ile_prob;
        say("Sprobuj ja zgadnac!! (to twoja ", ile_prob, " proba) :");

        if (!read_guess()) {
            say("Koniec danych - gra konczy sie bez wygranej.");
            return 1;
        }
        if (strzal == liczba)
            say("Udalo sie, wygrywasz w ", ile_prob, " probie !!!");
        if (strzal < liczba)
            say("Za malo...");
        else if (strzal > liczba)
            say("za duzo...");
    }

    pause_before_exit();
    return 0;
}
