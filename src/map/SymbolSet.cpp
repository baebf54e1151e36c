/*
 * Reads symbol pictures from text into a map keyed by table and code, and looks them up there.
 * parse goes line by line and remembers the current table, the picture being filled and its next
 * row, so a TABLE line has to come before the APRS lines that belong to it. readFile loads the
 * whole file and hands it to parse.
 */
#include "map/SymbolSet.h"

#include <fstream>
#include <iterator>

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

}  // namespace

unsigned SymbolSet::key(char table, char code)
{
    // Going through unsigned char keeps a negative char from setting the higher bits. Table '/'
    // (0x2F) and code '>' (0x3E) give 0x2F3E.
    return (unsigned{static_cast<unsigned char>(table)} << 8) |
           unsigned{static_cast<unsigned char>(code)};
}

std::optional<std::uint32_t> SymbolSet::paletteColour(char c)
{
    switch (c) {
    case 'q':
        return opaque | 0x000000;
    case 'm':
        return opaque | 0xFFFFFF;
    case 'c':
        return opaque | 0xCCCCCC;
    case 'j':
        return opaque | 0xEE0000;
    case 'h':
        return opaque | 0x00BFFF;
    case 'l':
        return opaque | 0x0000CD;
    case 'k':
        return opaque | 0x00CD00;
    case 'g':
        return opaque | 0x00008B;
    case '#':
        return opaque | 0xFFFF00;
    case 'p':
        return opaque | 0x454545;
    case 'i':
        return opaque | 0x006400;
    case 'n':
        return opaque | 0x878787;
    case 'a':
        return opaque | 0xCD6500;
    case 'o':
        return opaque | 0x5A5A5A;
    case 'f':
        return opaque | 0xCD3333;
    case 'b':
        return opaque | 0xA020F0;
    case 'e':
        return opaque | 0xFF4040;
    case 'd':
        return opaque | 0xCD0000;
    case 'r':
        return opaque | 0x32CD32;
    default:
        return std::nullopt;
    }
}

SymbolSet SymbolSet::parse(std::string_view text)
{
    SymbolSet set;
    char table = 0;
    // Points into the map; unordered_map keeps its elements in place when it grows, so the pointer
    // holds while pictures are added.
    SymbolPicture* picture = nullptr;
    int row = SymbolPicture::size;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Lines ending in CR LF lose the CR here, as the file is opened in binary mode.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        // The order of these tests matters: '#' is also a palette colour, so a line of 20 or more
        // characters starting with it is a pixel row while the picture still lacks rows, and a
        // comment otherwise.
        if (line.size() >= 7 && line.substr(0, 6) == "TABLE ") {
            table = line[6];
            picture = nullptr;
        } else if (line.size() >= 6 && line.substr(0, 5) == "APRS " && table != 0) {
            // A symbol that appears twice starts afresh, and the later picture replaces the
            // earlier.
            picture = &set.pictures_[key(table, line[5])];
            *picture = SymbolPicture{};
            row = 0;
        } else if (picture && row < SymbolPicture::size && line.size() >= SymbolPicture::size &&
                   (line.front() == '.' || line.front() == '~' || paletteColour(line.front()))) {
            // Characters past the 20th are ignored, and those without a palette colour become 0,
            // fully transparent.
            for (int column = 0; column < SymbolPicture::size; ++column)
                picture->argb[std::size_t(row * SymbolPicture::size + column)] =
                    paletteColour(line[std::size_t(column)]).value_or(0);
            ++row;
        } else if (!line.empty() && line.front() == '#') {
            // A comment ends the picture before it, whatever rows it still lacked.
            picture = nullptr;
        }
    }
    return set;
}

std::optional<SymbolSet> SymbolSet::readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return parse(text);
}

const SymbolPicture* SymbolSet::find(char table, char code) const
{
    const auto found = pictures_.find(key(table, code));
    return found == pictures_.end() ? nullptr : &found->second;
}
