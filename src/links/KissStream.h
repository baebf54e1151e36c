#pragma once
// What a KISS link does with the bytes it receives: cut them into frames, keep the data
// frames of every port, and turn the APRS frames among them into monitor lines. Frames of
// other types (a TNC's replies to commands), other AX.25 frames and malformed ones are
// dropped and counted.

#include "links/KissDeframer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct KissDropCounts {
    std::uint64_t notData = 0;    // KISS command frames other than data
    std::uint64_t notAprs = 0;    // AX.25 frames other than UI with PID F0
    std::uint64_t malformed = 0;  // bad escapes, over-long frames, unreadable address fields
    bool operator==(const KissDropCounts&) const = default;
};

class KissStream {
public:
    // `onLine` may call reset(); the rest of the bytes then is dropped.
    void feed(std::string_view bytes, const std::function<void(const std::string&)>& onLine);
    // A new connection or an opened port starts a new stream.
    void reset() { deframer_.reset(); }

    KissDropCounts dropped() const;
    // What was dropped, in words for the status bar's tooltip.
    std::string droppedText() const;
    const KissDeframer& deframer() const { return deframer_; }

private:
    KissDeframer deframer_;
    KissDropCounts dropped_;
};
