// Preloaded into a program by the tests (LD_PRELOAD): sets the process's locale from the
// environment before main, as GTK's start-up or a host program that loads the module does, and
// says on standard error which locale it got and the decimal point the C library now prints.

#include <locale.h>
#include <stdio.h>

__attribute__((constructor)) static void setLocaleFromEnvironment(void) {
    const char* name = setlocale(LC_ALL, "");
    fprintf(stderr, "preloaded setlocale: %s, decimal point \"%s\"\n", name ? name : "(refused)",
            localeconv()->decimal_point);
}
