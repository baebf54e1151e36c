/*
 * Folds names into match keys and derives a station's kind from its record afresh on each call.
 */
#include "intake/StationRecord.h"

std::string foldedStationName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(foldedStationChar(c));
    return folded;
}

bool StationRecord::isWeather() const
{
    // An overlay character (a digit or capital letter) stands in the alternate table's place.
    const bool alternate = symbolTable == '\\' || (symbolTable >= '0' && symbolTable <= '9') ||
                           (symbolTable >= 'A' && symbolTable <= 'Z');
    // Code '_' counts under any table, 'W' not under '/'.
    return symbolCode == '_' || (alternate && symbolCode == 'W');
}

StationKind StationRecord::kind() const
{
    // The first match wins: an object with symbol '_' is Object, and a weather station that moved
    // stays Weather.
    if (isObject)
        return StationKind::Object;
    if (isItem)
        return StationKind::Item;
    if (isWeather())
        return StationKind::Weather;
    return hasMoved ? StationKind::Moving : StationKind::Fixed;
}
