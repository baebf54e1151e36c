#pragma once
// A German locale (decimal comma) by the name the system knows it: glibc has "de_DE.UTF-8",
// Windows "de_DE" or "German_Germany.1252".

#include <clocale>

// Sets LC_ALL to a German locale; false when the system has none.
inline bool setGermanLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"})
        if (std::setlocale(LC_ALL, name) != nullptr)
            return true;
    return false;
}
