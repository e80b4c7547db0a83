// A module for the page's tests that does what the game never does: it asks
// for a file, so the C library's start-up first asks which folders are open
// to it, and its last line has no line end. The page must answer the one and
// show the other.
#include <cstdio>

int main()
{
    std::FILE *file = std::fopen("nothing-here", "r");
    std::fputs(file != nullptr ? "a file" : "no file", stdout);
    return 3;
}
