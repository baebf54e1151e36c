#pragma once
// Turns an AX.25 UI frame (AX.25 2.2, sections 3 and 6.1; the FCS already removed, as
// KISS delivers it) into the one-line monitor form SRC-n>DST-n,DIGI1*,DIGI2:INFO.
// Addresses come destination first, then source, then up to eight digipeaters; each is six
// characters shifted left one bit and padded with blanks, then an SSID byte whose bit 0
// marks the last address. A "*" follows the last digipeater whose H bit (bit 7) is set,
// as TNCs print it; the C bits of destination and source are ignored. Only UI frames
// (control 03, P/F either way) with PID F0 (no layer 3) carry APRS.

#include <optional>
#include <string>
#include <string_view>

enum class Ax25Rejection {
    None,
    Malformed,   // address field cut short or unreadable
    NotUi,       // another frame type (I, S, other U frames)
    NotNoLayer3  // a UI frame with a PID other than F0
};

// The monitor line of an APRS frame; nothing, with the reason in `rejection`, otherwise.
std::optional<std::string> ax25UiFrameToLine(std::string_view frame,
                                             Ax25Rejection* rejection = nullptr);
