/*
 * Works through an AX.25 frame from the outside in and prints it as a monitor line. The address
 * field is at first only measured, by following the extension bits, because the control and PID
 * bytes sit wherever it ends; those two are tested next and the callsigns are decoded last. A
 * frame of another type is therefore reported as such even when its callsigns are unreadable.
 */
#include "links/Ax25UiFrame.h"

#include "links/InformationField.h"

#include <array>
#include <charconv>

namespace {

constexpr std::size_t addressLength = 7;
constexpr std::size_t maxDigipeaters = 8;
constexpr unsigned char uiControl = 0x03;
constexpr unsigned char pollFinalBit = 0x10;
constexpr unsigned char noLayer3 = 0xF0;

bool callsignCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// "CALL" or "CALL-n" from one 7-byte address; nothing when a character is not a letter
// or digit, a blank comes before the end, or the callsign is empty.
std::optional<std::string> readAddress(std::string_view address)
{
    std::string call;
    bool blankSeen = false;
    for (std::size_t i = 0; i < 6; ++i) {
        const auto shifted = static_cast<unsigned char>(address[i]);
        // Bit 0 of a character byte is the extension bit only in the SSID byte.
        if (shifted & 0x01)
            return std::nullopt;
        // Shifting back gives the ASCII character: 0x82 becomes 0x41, 'A', and the padding byte
        // 0x40 becomes 0x20, a blank.
        const char c = static_cast<char>(shifted >> 1);
        if (c == ' ') {
            blankSeen = true;
            continue;
        }
        if (blankSeen || !callsignCharacter(c))
            return std::nullopt;
        call += c;
    }
    if (call.empty())
        return std::nullopt;
    // The SSID is in bits 1 to 4: the shift drops the extension bit and the mask drops the three
    // bits above. 0xE3 becomes 0x71, then 1, and prints as "-1"; zero adds no suffix.
    const int ssid = (static_cast<unsigned char>(address[6]) >> 1) & 0x0F;
    if (ssid != 0) {
        std::array<char, 4> digits{};
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), ssid);
        call += '-';
        call.append(digits.data(), result.ptr);
    }
    return call;
}

void reject(Ax25Rejection* rejection, Ax25Rejection why)
{
    if (rejection)
        *rejection = why;
}

}  // namespace

std::optional<std::string> ax25UiFrameToLine(std::string_view frame, Ax25Rejection* rejection)
{
    // Malformed stands as the reason until a later step overwrites it, so the plain returns below
    // need not set one.
    reject(rejection, Ax25Rejection::Malformed);
    std::size_t addresses = 0;
    bool last = false;
    while (!last) {
        // Both tests come before the SSID byte is read: a third address needs 21 bytes, and the
        // limit of ten keeps the indexes into calls in range.
        if (addresses == 2 + maxDigipeaters || frame.size() < (addresses + 1) * addressLength)
            return std::nullopt;
        last = static_cast<unsigned char>(frame[(addresses + 1) * addressLength - 1]) & 0x01;
        ++addresses;
    }
    if (addresses < 2)
        return std::nullopt;
    const std::size_t headerEnd = addresses * addressLength;
    if (frame.size() < headerEnd + 1)
        return std::nullopt;
    const auto control = static_cast<unsigned char>(frame[headerEnd]);
    // Clearing the P/F bit first lets both 0x03 and 0x13 through.
    if ((control & ~pollFinalBit) != uiControl) {
        reject(rejection, Ax25Rejection::NotUi);
        return std::nullopt;
    }
    if (frame.size() < headerEnd + 2)
        return std::nullopt;
    if (static_cast<unsigned char>(frame[headerEnd + 1]) != noLayer3) {
        reject(rejection, Ax25Rejection::NotNoLayer3);
        return std::nullopt;
    }

    std::array<std::string, 2 + maxDigipeaters> calls;
    std::size_t lastRepeated = 0;  // index of the last digipeater with H set; 0: none
    for (std::size_t i = 0; i < addresses; ++i) {
        const std::string_view address = frame.substr(i * addressLength, addressLength);
        std::optional<std::string> call = readAddress(address);
        if (!call)
            return std::nullopt;
        calls[i] = std::move(*call);
        // Later hits overwrite earlier ones: with H set at indexes 2 and 3, only 3 gets the star.
        if (i >= 2 && (static_cast<unsigned char>(address[6]) & 0x80))
            lastRepeated = i;
    }

    std::string line = calls[1] + '>' + calls[0];
    for (std::size_t i = 2; i < addresses; ++i) {
        line += ',';
        line += calls[i];
        if (i == lastRepeated)
            line += '*';
    }
    line += ':';
    // A frame that ends at the PID byte is accepted; substr() may start at the very end, and the
    // line then ends in ":".
    line.append(withoutTrailingLineEnds(frame.substr(headerEnd + 2)));
    reject(rejection, Ax25Rejection::None);
    return line;
}
