#pragma once

#include <string>

// What the decoder learned from the line it decoded last. Reset before every line;
// fields a line does not write keep these reset values.
struct PacketFields {
    bool hasPosition = false;
    std::string stationName{};      // source callsign, or the object's name
    std::string destinationPath{};  // header text after the first '>'
    std::string dataTypeName{};
    std::string symbolCode = "0";
    std::string symbolTable{};
    // The symbol code and table a Mic-E packet carries after its speed and course bytes, for
    // the map alone: for Mic-E, symbolCode and symbolTable keep their reset values (the grid's
    // symbol stays as it is). Empty for other packets.
    std::string micESymbolCode{};
    std::string micESymbolTable{};
    // The hemisphere sign lives in the degrees alone (negative zero for 0 degrees S or W);
    // minutes and seconds are never negative.
    double lonDegrees = 0;
    double lonMinutes = 0;
    double lonSeconds = 0;
    double latDegrees = 0;
    double latMinutes = 0;
    double latSeconds = 0;
    double speed = 0;             // knots
    double course = 0;            // degrees
    double altitude = 0;          // feet
    std::string windSpeed{};      // up to three characters as received
    std::string windDirection{};  // up to three characters as received
    std::string temperature{};    // degrees Fahrenheit, up to three characters as received
    // An object or item report ("Object" or "Item" in dataTypeName) whose state is killed:
    // the object is gone, its position is the last one it had.
    bool killed = false;
    bool isItem = false;    // an item report: stationName is the item's name
    double radioRange = 0;  // miles, from a compressed position's range bytes; 0 when none
    // What the station says: the comment after a position and the extensions that were read,
    // an object's or item's comment, a status text. Bytes as received.
    std::string comment{};
};
