// The AX.25 converter on arbitrary frames. Checked: a line comes with no rejection and a
// rejection without a line; a line is the addresses in the order source, destination,
// digipeaters, written only with letters, digits, "-" and at most one "*", then ":" and
// the information field byte for byte but for CR and LF at its end; the line outgrows the
// frame by at most 3 bytes an address; and the same frame with the C bits, reserved bits
// and poll bit flipped gives the same result.

#include "FuzzSupport.h"

#include "links/Ax25UiFrame.h"
#include "links/InformationField.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

bool headerCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ',' || c == '*' || c == '>';
}

// Where the address field ends, by the extension bits; 0 when it does not end.
std::size_t addressFieldEnd(std::string_view frame)
{
    for (std::size_t end = 7; end <= frame.size() && end <= 70; end += 7)
        if (static_cast<unsigned char>(frame[end - 1]) & 0x01)
            return end;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view frame = bytesOf(data, size);
    Ax25Rejection rejection = Ax25Rejection::None;
    const std::optional<std::string> line = ax25UiFrameToLine(frame, &rejection);
    FUZZ_CHECK(line.has_value() == (rejection == Ax25Rejection::None));
    if (line) {
        const std::size_t end = addressFieldEnd(frame);
        FUZZ_CHECK(end >= 14 && frame.size() >= end + 2);
        const std::string_view information = withoutTrailingLineEnds(frame.substr(end + 2));
        // Each 7-byte address becomes at most 6 characters, "-15" and a separator; one "*".
        FUZZ_CHECK(line->size() + 2 <= frame.size() + 3 * (end / 7) + 1);
        FUZZ_CHECK(line->size() > information.size());
        FUZZ_CHECK(line->back() != '\r' && line->back() != '\n');
        FUZZ_CHECK(std::string_view(*line).substr(line->size() - information.size()) ==
                   information);
        const std::string_view header =
            std::string_view(*line).substr(0, line->size() - information.size() - 1);
        FUZZ_CHECK((*line)[header.size()] == ':');
        std::size_t greater = 0, commas = 0, stars = 0;
        for (char c : header) {
            FUZZ_CHECK(headerCharacter(c));
            greater += c == '>';
            commas += c == ',';
            stars += c == '*';
        }
        FUZZ_CHECK(greater == 1 && stars <= 1);
        FUZZ_CHECK(commas == end / 7 - 2);
    }

    // Bits the converter ignores: C bits of destination and source, reserved bits, P/F.
    std::string flipped(frame);
    const std::size_t end = addressFieldEnd(frame);
    const std::size_t addressBytes = end == 0 ? 70 : end;
    for (std::size_t i = 6; i < flipped.size() && i < std::min<std::size_t>(14, addressBytes);
         i += 7)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x80);
    for (std::size_t i = 6; i < flipped.size() && i < addressBytes; i += 7)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x60);
    if (end != 0 && end < flipped.size())
        flipped[end] = static_cast<char>(flipped[end] ^ 0x10);
    Ax25Rejection flippedRejection = Ax25Rejection::None;
    FUZZ_CHECK(ax25UiFrameToLine(flipped, &flippedRejection) == line);
    FUZZ_CHECK(flippedRejection == rejection);
    return 0;
}
