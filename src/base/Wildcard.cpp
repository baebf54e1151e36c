/*
 * Walks pattern and text together and, on a mismatch, lets the latest "*" take one more character;
 * earlier stars never need another try.
 */
#include "base/Wildcard.h"

namespace {

char folded(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view text)
{
    // Iterative with one step back to the last "*": linear in practice, never recursive.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeText = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || folded(pattern[p]) == folded(text[t]))) {
            ++p;
            ++t;
        } else if (starAt != std::string_view::npos) {
            // With "*AB" on "AAB" the star first takes nothing, fails at the second A, then takes
            // one character and matches.
            p = starAt + 1;
            t = ++resumeText;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars, which may stand for nothing, can remain.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
