/*
 * Checks login texts, builds the login line and splits the server's stream into packets and the
 * server's own lines. aprsIsLoginLine joins its texts as given, so the checks are up to the
 * caller. A session feeds its bytes to a line cutter, which reset() replaces while raising a
 * generation count; feed compares that count to notice a reset made by a handler.
 */
#include "links/AprsIsSession.h"

#include "base/NumberText.h"

#include <charconv>
#include <cmath>

namespace {

bool upperOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool isAprsIsCallsign(std::string_view callsign)
{
    // Without a dash the whole text is the base. A second dash ends up in the SSID and is refused
    // there.
    const std::size_t dash = callsign.find('-');
    const std::string_view base = callsign.substr(0, dash);
    if (base.size() < 3 || base.size() > 6)
        return false;
    bool digit = false;
    for (char c : base) {
        if (!upperOrDigit(c))
            return false;
        digit = digit || (c >= '0' && c <= '9');
    }
    if (!digit)
        return false;
    if (dash == std::string_view::npos)
        return true;
    const std::string_view ssid = callsign.substr(dash + 1);
    if (ssid.empty() || ssid.size() > 2)
        return false;
    for (char c : ssid)
        if (!upperOrDigit(c))
            return false;
    return true;
}

bool isAprsIsPasscode(std::string_view passcode)
{
    if (passcode == "-1")
        return true;
    int value = 0;
    const char* end = passcode.data() + passcode.size();
    const auto [ptr, ec] = std::from_chars(passcode.data(), end, value);
    // from_chars takes a minus sign, so even "-0" must be refused separately; ptr == end refuses
    // trailing text as in "123x".
    return !passcode.empty() && passcode.front() != '-' && ec == std::errc() && ptr == end &&
           value <= 99999;
}

bool isAprsIsFilter(std::string_view filter)
{
    // Bytes over 127 fail whether char is signed or not, being either below the space or above the
    // tilde. An empty filter passes.
    for (char c : filter)
        if (c < ' ' || c > '~')
            return false;
    return true;
}

bool aprsIsPortNeedsFilter(std::uint16_t port)
{
    return port == 14580;
}

std::string aprsIsRangeFilter(double latitude, double longitude)
{
    // Adding 0 turns a negative zero, which would print as "-0", into zero.
    const auto twoDecimals = [](double value) {
        // 52.5163 is rounded to 5252 hundredths and gives 52.52.
        return numberText(std::round(value * 100) / 100 + 0.0);
    };
    return "r/" + twoDecimals(latitude) + '/' + twoDecimals(longitude) + "/100";
}

std::string aprsIsLoginLine(std::string_view callsign, std::string_view passcode,
                            std::string_view version, std::string_view filter)
{
    std::string line = "user ";
    line += callsign;
    line += " pass ";
    line += passcode;
    line += " vers Vistrel ";
    line += version;
    if (!filter.empty()) {
        line += " filter ";
        line += filter;
    }
    line += "\r\n";
    return line;
}

void AprsIsSession::reset()
{
    // The new cutter counts from zero, so the old count is saved before it is replaced.
    overlongBefore_ += cutter_.overlongLines();
    cutter_ = TncLineCutter();
    ++generation_;
}

void AprsIsSession::feed(std::string_view bytes, const Handlers& handlers)
{
    const std::uint64_t generation = generation_;
    // Lines after a reset from a handler belong to the old connection: they are dropped.
    cutter_.append(bytes, [&](const std::string& line) {
        if (generation_ != generation)
            return;
        // front() needs a line that is not empty, which the cutter's minimum length ensures.
        // onPacket must be set, since calling an empty std::function throws.
        if (line.front() != '#') {
            handlers.onPacket(line);
            return;
        }
        ++commentLines_;
        if (handlers.onServerLine)
            handlers.onServerLine(line);
        if (line.rfind("# logresp", 0) == 0 && handlers.onLoginReply)
            handlers.onLoginReply(line);
    });
    // The cutter went on with the bytes after the reset and may keep the start of a line.
    if (generation_ != generation)
        reset();
}
