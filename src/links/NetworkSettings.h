#pragma once
// The stored settings of the network links and of the KISS serial port: the KISS TCP
// server, the APRS-IS server and login, and the serial device a KISS TNC is on. Kept as
// text in the settings store, sections "kiss" and "aprsis"; the KISS device beside the
// TNC's in "devices".

#include <cstdint>
#include <string>

class SettingsStore;
class SerialSettings;

class NetworkSettings {
public:
    static constexpr const char* defaultKissHost = "127.0.0.1";
    static constexpr std::uint16_t defaultKissPort = 8001;
    static constexpr const char* defaultAprsIsHost = "rotate.aprs2.net";
    static constexpr std::uint16_t defaultAprsIsPort = 14580;
    static constexpr const char* receiveOnlyPasscode = "-1";

    explicit NetworkSettings(SettingsStore& store) : store_(store) { }

    std::string kissHost() const;
    // The stored port when it is a number from 1 to 65535, else the default.
    std::uint16_t kissPort() const;
    std::string aprsIsHost() const;
    std::uint16_t aprsIsPort() const;
    // Upper-cased; empty when none is stored.
    std::string aprsIsCallsign() const;
    std::string aprsIsPasscode() const;
    std::string aprsIsFilter() const;

    void setKissHost(const std::string& host);
    void setKissPort(std::uint16_t port);
    void setAprsIsHost(const std::string& host);
    void setAprsIsPort(std::uint16_t port);
    void setAprsIsCallsign(const std::string& callsign);
    void setAprsIsPasscode(const std::string& passcode);
    void setAprsIsFilter(const std::string& filter);

    // The device of a TNC in KISS mode: "devices"/"KISS", by default the TNC link's device.
    std::string kissDevice(const SerialSettings& serial) const;

private:
    std::string text(const char* section, const char* key, const char* fallback) const;
    std::uint16_t port(const char* section, std::uint16_t fallback) const;

    SettingsStore& store_;
};

// A port number text from 1 to 65535; 0 otherwise.
std::uint16_t parsePortNumber(const std::string& text);
