#pragma once
// The receive-only side of an APRS-IS client (aprs-is.net, "Connecting to APRS-IS" and
// "APRS-IS Server Design"): the login line sent once per connection, and the server's
// lines cut at CR or LF. Lines starting with "#" are the server's own (its greeting, the
// login reply "# logresp ...", keepalives every 20 s) and never packets. Lines are bytes:
// Mic-E, non-UTF-8 and NUL bytes pass unchanged.

#include "links/TncLineCutter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A callsign the servers accept as a login: 3 to 6 letters and digits with at least one
// digit, then optionally "-" and an SSID of one or two letters or digits. Upper case only.
bool isAprsIsCallsign(std::string_view callsign);
// "-1" (receive only) or a number from 0 to 99999.
bool isAprsIsPasscode(std::string_view passcode);
// Printable ASCII only, so that nothing stored can end the login line early or add another.
bool isAprsIsFilter(std::string_view filter);

// The servers' filtered port sends next to nothing to a login without a filter.
bool aprsIsPortNeedsFilter(std::uint16_t port);
// A range filter of 100 km around a point, "r/52.52/13.41/100": signed degrees, two decimals.
std::string aprsIsRangeFilter(double latitude, double longitude);

// "user CALL pass PASSCODE vers Vistrel VERSION filter FILTER" and CR LF; the filter part
// only when a filter is given. The texts must have passed the checks above.
std::string aprsIsLoginLine(std::string_view callsign, std::string_view passcode,
                            std::string_view version, std::string_view filter);

class AprsIsSession {
public:
    struct Handlers {
        std::function<void(const std::string& line)> onPacket;
        // The server's reply to the login, e.g. "# logresp N0CALL unverified, server T2TEST".
        std::function<void(const std::string& reply)> onLoginReply;
        // Every line of the server's own, the login reply included; may be empty.
        std::function<void(const std::string& line)> onServerLine;
    };

    // `handlers.onPacket` may call reset(); the rest of the bytes then is dropped.
    void feed(std::string_view bytes, const Handlers& handlers);
    // A new connection starts a new stream.
    void reset();

    std::uint64_t commentLines() const { return commentLines_; }
    std::uint64_t overlongLines() const { return overlongBefore_ + cutter_.overlongLines(); }

private:
    // Every packet line carries a q construct in its path, so it is far longer than the
    // 10 characters below which the cutter drops a line.
    TncLineCutter cutter_;
    std::uint64_t commentLines_ = 0;
    std::uint64_t overlongBefore_ = 0;  // counted by cutters before the last reset
    std::uint64_t generation_ = 0;
};
