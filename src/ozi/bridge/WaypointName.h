#pragma once
// Waypoint names compare without regard to ASCII case, as the station table keys its rows.
// Hash and equality for unordered containers keyed by name, usable with a string_view key.

#include <cstddef>
#include <string_view>

constexpr char foldedCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct FoldedNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const
    {
        // FNV-1a over the folded bytes.
        std::size_t hash = 14695981039346656037ull;
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(foldedCase(c));
            hash *= 1099511628211ull;
        }
        return hash;
    }
};

struct FoldedNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (foldedCase(a[i]) != foldedCase(b[i]))
                return false;
        return true;
    }
};
