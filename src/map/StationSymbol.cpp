/*
 * Turns a decoded table and code pair into a symbol, and a symbol into a plain coloured shape.
 * stationSymbolFrom settles the table, so that an overlay character ends up in its own field and
 * genericSymbolFor has only the two real tables to tell apart.
 */
#include "map/StationSymbol.h"

namespace {

bool isOverlay(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

bool contains(std::string_view set, char c)
{
    return set.find(c) != std::string_view::npos;
}

// Kinds of station by code, in both tables alike: what moves, weather, the network's own
// stations (digipeaters, gateways), emergencies; everything else is grey.
constexpr std::string_view movingCodes = "'()*<=>CFOPRSUXY[^abefgjkpsuv";
constexpr std::string_view weatherCodes = "@W_w";
constexpr std::string_view networkCodes = "#&-/`Iry";
constexpr std::string_view emergencyCodes = "!\"+:;Ho";

}  // namespace

std::optional<StationSymbol> stationSymbolFrom(std::string_view table, std::string_view code)
{
    if (table.size() != 1 || code.size() != 1)
        return std::nullopt;
    const char t = table.front();
    const char c = code.front();
    // Printable ASCII without the space is the range of symbol codes.
    if (c < '!' || c > '~')
        return std::nullopt;
    if (t == '/' || t == '\\')
        return StationSymbol{t, c, 0};
    // Table "3" with code "#" becomes table '\', code '#', overlay '3'.
    if (isOverlay(t))
        return StationSymbol{'\\', c, t};
    return std::nullopt;
}

GenericSymbol genericSymbolFor(const StationSymbol& symbol)
{
    GenericSymbol generic;
    generic.shape =
        symbol.table == '\\' ? GenericSymbol::Shape::Diamond : GenericSymbol::Shape::Circle;
    generic.overlay = symbol.overlay;
    // The code sets share no character today; one added to two sets would take the colour tested
    // first.
    if (contains(emergencyCodes, symbol.code))
        generic.rgb = 0xD62728;
    else if (contains(movingCodes, symbol.code))
        generic.rgb = 0x1F5FBF;
    else if (contains(weatherCodes, symbol.code))
        generic.rgb = 0x2CA02C;
    else if (contains(networkCodes, symbol.code))
        generic.rgb = 0x9C27B0;
    else
        generic.rgb = 0x707070;
    return generic;
}
