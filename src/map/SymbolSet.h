#pragma once
// APRS symbol pictures from Xastir's symbols.dat (Debian package xastir-data), read at run
// time: "TABLE c" starts a table ('/' primary, '\' alternate, '#' overlay characters);
// "APRS c description" starts the symbol with code c, followed by 20 rows of 20 characters,
// one a pixel, each character a fixed palette colour ('.' and '~' transparent). An "l" in
// the 20th column of the APRS line marks a vehicle drawn facing left.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct SymbolPicture {
    static constexpr int size = 20;
    // Row by row, 0xAARRGGBB; fully transparent where the file says so.
    std::array<std::uint32_t, size * size> argb{};
};

class SymbolSet {
public:
    static constexpr const char* debianFile = "/usr/share/xastir/symbols/symbols.dat";

    // Lines that fit no rule are skipped; a picture with fewer than 20 rows of 20 characters
    // keeps its missing rows empty.
    static SymbolSet parse(std::string_view text);
    // Empty when the file cannot be read.
    static std::optional<SymbolSet> readFile(const std::string& path);

    const SymbolPicture* find(char table, char code) const;
    std::size_t size() const { return pictures_.size(); }

    // The colour of a palette character; nullopt for transparent and unknown ones.
    static std::optional<std::uint32_t> paletteColour(char c);

private:
    static unsigned key(char table, char code);

    std::unordered_map<unsigned, SymbolPicture> pictures_;
};
