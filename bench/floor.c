/* The I/O floor for the benchmark: the least a program can do to play the same
 * stream. It reads the same numbers with scanf and writes the same lines with
 * printf, flushing each one, but compares nothing: every guess is too small. */
#include <stdio.h>

int main(void)
{
    int guess, attempt = 0;

    printf("Witaj, pomyslalem liczbe 1...150!!!\n");
    fflush(stdout);
    printf("\n");
    fflush(stdout);
    for (;;) {
        printf("Sprobuj ja zgadnac!! (to twoja %d proba) :\n", ++attempt);
        fflush(stdout);
        if (scanf("%d", &guess) != 1)
            break;
        printf("Za malo...\n");
        fflush(stdout);
    }
    printf("Koniec danych - gra konczy sie bez wygranej.\n");
    fflush(stdout);
    return 1;
}
