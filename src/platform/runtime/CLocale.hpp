#pragma once
// Stored and exchanged text reads and writes the same in every locale. The process's locale is
// "C" until something sets it from the environment (GTK's start-up does, and so may a host that
// loads the module); a decimal comma, or a decimal point of several bytes, then changes what the
// C library reads and prints, and with it what the libraries over it do. ScopedCLocale switches
// the calling thread alone to the "C" locale (uselocale: other threads and the process's setting
// stay as they are) and gives the thread its previous locale back when it ends; scopes nest.

#include <locale.h>

namespace plat {

// The "C" locale, made once.
locale_t cLocale();

class ScopedCLocale {
public:
    ScopedCLocale()
        : previous_(uselocale(cLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

} // namespace plat
