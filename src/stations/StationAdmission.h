#pragma once
// Whether a decoded position may place its station: the names it would go under are names
// APRS allows, nobody on the ignore list sent or named it, and an object or item does not take
// over the row of a station heard directly. Judged on the packet itself (the line with its
// unwanted bytes skipped and cut), since a header can hide the real sender behind leading
// bytes or a third-party wrapper.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class StationPatterns;

// Who a packet names: the source callsign of every layer, the igate's outermost and the real
// sender's last, and for an object or item the name field as sent.
struct PacketStation {
    std::vector<std::string_view> senders;
    // The innermost packet's data type character; 0 when it has no information field.
    char dataType = 0;
    bool objectOrItem = false;
    // Objects: the 9 bytes after ";" (trailing blanks are padding); items: the bytes after ")"
    // up to the first "!" or "_".
    std::string_view nameField;

    std::string_view sender() const
    {
        return senders.empty() ? std::string_view() : senders.back();
    }
};

PacketStation packetStation(std::string_view packet);

enum class Admission {
    Admitted,
    // A sender or the name is on the ignore list.
    Ignored,
    // A sender (of any layer) or the name is empty, too long, has blanks at its ends or a
    // control byte.
    InvalidName,
    // An object or item named like a station whose row that station's own packets made.
    OwnRowOfAnother,
};

// `stationName` is the name the decoder would write the row under; `rowLine` gives the Line
// cell of the row that name already has, or null when it has none.
Admission admitStation(std::string_view packet, std::string_view stationName,
                       const StationPatterns& ignored,
                       const std::function<const std::string*(std::string_view name)>& rowLine);

// True when any layer's sender of `packet` or `stationName` matches the ignore list.
bool isIgnored(const StationPatterns& ignored, std::string_view packet,
               std::string_view stationName);

// A row is its station's own when the packet that last wrote it (its Line cell, as received)
// came from that station itself, not from someone who named an object or item after it.
bool isOwnRow(std::string_view rowName, std::string_view rowLine);
