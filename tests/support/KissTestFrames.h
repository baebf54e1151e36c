#pragma once
// AX.25 frames and KISS framing as a TNC sends them, for tests.

#include <initializer_list>
#include <string>
#include <string_view>

// One 7-byte address field: "CALL", "CALL-n", and "CALL-n*" for a used digipeater (H bit).
// The reserved bits are set as TNCs send them.
inline std::string ax25Address(std::string_view text, bool last)
{
    bool repeated = false;
    if (!text.empty() && text.back() == '*') {
        repeated = true;
        text.remove_suffix(1);
    }
    const std::size_t dash = text.find('-');
    const std::string_view call = text.substr(0, dash);
    const int ssid =
        dash == std::string_view::npos ? 0 : std::stoi(std::string(text.substr(dash + 1)));
    std::string field;
    for (std::size_t i = 0; i < 6; ++i)
        field += static_cast<char>((i < call.size() ? call[i] : ' ') << 1);
    field += static_cast<char>(0x60 | (ssid << 1) | (repeated ? 0x80 : 0) | (last ? 0x01 : 0));
    return field;
}

// Destination, source, digipeaters (as written in a monitor line), then control, PID and
// information.
inline std::string ax25Frame(std::initializer_list<std::string_view> addresses,
                             std::string_view information, unsigned char control = 0x03,
                             unsigned char pid = 0xF0)
{
    std::string frame;
    std::size_t index = 0;
    for (std::string_view address : addresses)
        frame += ax25Address(address, ++index == addresses.size());
    frame += static_cast<char>(control);
    frame += static_cast<char>(pid);
    frame.append(information);
    return frame;
}

// FEND, the command byte, the escaped frame, FEND.
inline std::string kissFrame(std::string_view frame, unsigned char command = 0x00)
{
    std::string out = "\xC0";
    out += static_cast<char>(command);
    for (char c : frame) {
        if (c == '\xC0')
            out += "\xDB\xDC";
        else if (c == '\xDB')
            out += "\xDB\xDD";
        else
            out += c;
    }
    out += '\xC0';
    return out;
}
