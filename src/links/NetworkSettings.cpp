/*
 * Reads and writes the link settings as text through the settings store, holding no copy, so a
 * getter sees what the store returns at that moment. Host and passcode getters also replace an
 * empty text with the default, and port getters accept only what parsePortNumber does. Setters
 * write their argument unchecked, which leaves such handling to the reading side.
 */
#include "links/NetworkSettings.h"

#include "base/SettingsStore.h"
#include "links/SerialSettings.h"

#include <array>
#include <charconv>

// 0 can mean failure because it is outside the accepted range.
std::uint16_t parsePortNumber(const std::string& text)
{
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first non-digit without an error, so "8001x" is refused only by ptr
    // != end; 70000 parses but fails the range test.
    if (text.empty() || ec != std::errc() || ptr != end || value < 1 || value > 65535)
        return 0;
    return static_cast<std::uint16_t>(value);
}

namespace {

std::string portText(std::uint16_t port)
{
    // Five digits at most (65535), so to_chars cannot run out of room. It writes no NUL;
    // result.ptr marks the end.
    std::array<char, 8> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), port);
    return std::string(digits.data(), result.ptr);
}

}  // namespace

std::string NetworkSettings::text(const char* section, const char* key, const char* fallback) const
{
    return store_.read(section, key, fallback);
}

std::uint16_t NetworkSettings::port(const char* section, std::uint16_t fallback) const
{
    const std::string text = store_.read(section, "port", portText(fallback));
    const std::uint16_t stored = parsePortNumber(text);
    if (stored != 0)
        return stored;
    // An empty text gives the fallback silently; "abc" or "0" is reported first.
    if (!text.empty())
        store_.reportUnusable(section, "port", text, portText(fallback));
    return fallback;
}

std::string NetworkSettings::kissHost() const
{
    const std::string host = text("kiss", "host", defaultKissHost);
    return host.empty() ? defaultKissHost : host;
}

std::uint16_t NetworkSettings::kissPort() const
{
    return port("kiss", defaultKissPort);
}

std::string NetworkSettings::aprsIsHost() const
{
    const std::string host = text("aprsis", "host", defaultAprsIsHost);
    return host.empty() ? defaultAprsIsHost : host;
}

std::uint16_t NetworkSettings::aprsIsPort() const
{
    return port("aprsis", defaultAprsIsPort);
}

std::string NetworkSettings::aprsIsCallsign() const
{
    std::string callsign = text("aprsis", "callsign", "");
    // Upper-cased here because the setter stores the callsign as typed; only a to z change, so
    // "n0call-7" gives "N0CALL-7".
    for (char& c : callsign)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return callsign;
}

std::string NetworkSettings::aprsIsPasscode() const
{
    const std::string passcode = text("aprsis", "passcode", receiveOnlyPasscode);
    return passcode.empty() ? receiveOnlyPasscode : passcode;
}

std::string NetworkSettings::aprsIsFilter() const
{
    return text("aprsis", "filter", "");
}

void NetworkSettings::setKissHost(const std::string& host)
{
    store_.write("kiss", "host", host);
}
void NetworkSettings::setKissPort(std::uint16_t port)
{
    store_.write("kiss", "port", portText(port));
}
void NetworkSettings::setAprsIsHost(const std::string& host)
{
    store_.write("aprsis", "host", host);
}
void NetworkSettings::setAprsIsPort(std::uint16_t port)
{
    store_.write("aprsis", "port", portText(port));
}
void NetworkSettings::setAprsIsCallsign(const std::string& callsign)
{
    store_.write("aprsis", "callsign", callsign);
}
void NetworkSettings::setAprsIsPasscode(const std::string& passcode)
{
    store_.write("aprsis", "passcode", passcode);
}
void NetworkSettings::setAprsIsFilter(const std::string& filter)
{
    store_.write("aprsis", "filter", filter);
}

std::string NetworkSettings::kissDevice(const SerialSettings& serial) const
{
    // The fallback is worked out on every call, even when a KISS device is stored. Unlike a host,
    // an empty text from the store is returned as it is.
    return store_.read("devices", "KISS", serial.deviceForPort(serial.getSerialPort()));
}
