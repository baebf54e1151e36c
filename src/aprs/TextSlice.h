#pragma once
// Clamped slicing of packet text, 0-based: taking past the end gives what is there,
// a start past the end gives empty text. None of these can fail.

#include <cstddef>
#include <string_view>

namespace textSlice {

inline std::string_view take(std::string_view text, std::size_t start, std::size_t count)
{
    return start >= text.size() ? std::string_view{} : text.substr(start, count);
}

inline std::string_view from(std::string_view text, std::size_t start)
{
    return start >= text.size() ? std::string_view{} : text.substr(start);
}

// The character at `index`, or NUL when the text is shorter; only for comparisons
// with printable characters.
inline char at(std::string_view text, std::size_t index)
{
    return index < text.size() ? text[index] : '\0';
}

}  // namespace textSlice
