/*
 * Decides whether a packet may place a station, from the names found in the packet itself.
 * packetStation unwraps third-party layers and collects each layer's sender plus any object or
 * item name, and the checks work on that result. admitStation runs them in a fixed order: valid
 * names, then the ignore list, then whether an object or item would take another station's row.
 * The collected names are views into the packet text, which must outlive them.
 */
#include "stations/StationAdmission.h"

#include "intake/PacketText.h"
#include "stations/StationPatterns.h"

namespace {

// Longest source callsign with its SSID ("N0CALL-15") and longest object or item name.
constexpr std::size_t longestName = 9;
constexpr std::size_t shortestItemName = 3;

// Printable ASCII without blanks at either end: what a callsign or a trimmed name may be.
bool isPlainName(std::string_view name)
{
    if (name.empty() || name.front() == ' ' || name.back() == ' ')
        return false;
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code > 0x7E)
            return false;
    }
    return true;
}

// The length is tested first, so an overlong name is refused without scanning it. An empty sender,
// as left by a header without ">", fails in isPlainName.
bool validSender(std::string_view sender)
{
    return sender.size() <= longestName && isPlainName(sender);
}

bool validNameField(const PacketStation& station)
{
    std::string_view name = station.nameField;
    if (station.dataType == ';') {
        // Shorter object names are padded to nine bytes with blanks.
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        return name.size() <= longestName && isPlainName(name);
    }
    // Item names carry no padding, so blanks are not trimmed here: "AB " is refused for its
    // trailing blank.
    return name.size() >= shortestItemName && name.size() <= longestName && isPlainName(name);
}

// The information field of the innermost packet; `station` gets its senders.
std::string_view readLayers(std::string_view packet, PacketStation& station)
{
    // Each "}" starts another whole packet. "GATE>APRS:}N0CALL>APRS:!..." yields the senders GATE
    // and N0CALL and the information "!...". The loop ends because every round drops at least the
    // colon and the brace.
    for (;;) {
        const std::size_t colon = packet.find(':');
        if (colon == std::string_view::npos) {
            station.senders.push_back(sourceCallsign(packet));
            return {};
        }
        // Only the part before the colon is searched, so a ">" in the information cannot pass for
        // the end of a callsign.
        station.senders.push_back(sourceCallsign(packet.substr(0, colon)));
        const std::string_view information = packet.substr(colon + 1);
        if (information.empty() || information.front() != '}')
            return information;
        packet = information.substr(1);
    }
}

bool namesIgnored(const StationPatterns& ignored, const PacketStation& station,
                  std::string_view stationName)
{
    // Name and senders are matched in separate calls; the empty argument leaves that side out of
    // the comparison.
    if (ignored.matches({}, stationName))
        return true;
    for (const std::string_view sender : station.senders)
        if (ignored.matches(sender, {}))
            return true;
    return false;
}

}  // namespace

PacketStation packetStation(std::string_view packet)
{
    PacketStation station;
    const std::string_view information = readLayers(packet, station);
    if (information.empty())
        return station;
    station.dataType = information.front();
    if (information.front() == ';') {
        station.objectOrItem = true;
        station.nameField = information.substr(1, longestName);
    } else if (information.front() == ')') {
        station.objectOrItem = true;
        const std::string_view rest = information.substr(1);
        // Without a "!" or "_" the whole rest becomes the name, and validNameField then limits its
        // length.
        station.nameField = rest.substr(0, rest.find_first_of("!_"));
    }
    return station;
}

bool isIgnored(const StationPatterns& ignored, std::string_view packet,
               std::string_view stationName)
{
    return !ignored.empty() && namesIgnored(ignored, packetStation(packet), stationName);
}

bool isOwnRow(std::string_view rowName, std::string_view rowLine)
{
    return sameCallsign(packetStation(packetText(rowLine)).sender(), rowName);
}

Admission admitStation(std::string_view packet, std::string_view stationName,
                       const StationPatterns& ignored,
                       const std::function<const std::string*(std::string_view name)>& rowLine)
{
    const PacketStation station = packetStation(packet);
    // Bounded before anything else looks at them: a name of 60 KB is no station, and an igate
    // of such a name relays none.
    for (const std::string_view sender : station.senders)
        if (!validSender(sender))
            return Admission::InvalidName;
    if (station.objectOrItem && !validNameField(station))
        return Admission::InvalidName;
    if (namesIgnored(ignored, station, stationName))
        return Admission::Ignored;
    // An object or item named like its own sender needs no row lookup.
    if (station.objectOrItem && !sameCallsign(stationName, station.sender())) {
        const std::string* line = rowLine ? rowLine(stationName) : nullptr;
        // If the row MOBILE1 was last written by MOBILE1's own packet, an object of that name from
        // N0CALL is refused. If N0CALL's object wrote it, the row's sender differs from its name
        // and the update is admitted.
        if (line && isOwnRow(stationName, *line))
            return Admission::OwnRowOfAnother;
    }
    return Admission::Admitted;
}
