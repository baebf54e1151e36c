#pragma once
// A station's APRS symbol: the table ('/' primary or '\' alternate), the code character,
// and for the alternate table an overlay character (a digit or capital letter sent in
// place of '\'). APRS Protocol Reference 1.0.1, chapter 20 and appendix 2.

#include <cstdint>
#include <optional>
#include <string_view>

struct StationSymbol {
    char table = '/';
    char code = '/';  // the primary table's dot: what a station without a symbol shows
    char overlay = 0;

    bool operator==(const StationSymbol&) const = default;
};

// From the decoder's symbol table and code texts; nullopt when the decode carried no symbol
// or one outside the tables.
std::optional<StationSymbol> stationSymbolFrom(std::string_view table, std::string_view code);

// The drawing used where no symbol pictures are installed: a circle for the primary table, a
// diamond for the alternate one with its overlay character, coloured by the kind of station.
struct GenericSymbol {
    enum class Shape { Circle, Diamond } shape = Shape::Circle;
    std::uint32_t rgb = 0;
    char overlay = 0;
};
GenericSymbol genericSymbolFor(const StationSymbol& symbol);
