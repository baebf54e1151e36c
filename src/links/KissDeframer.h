#pragma once
// Cuts a KISS byte stream (K3MC and KA9Q, "The KISS TNC", 1987) into frames. FEND (C0)
// opens and closes a frame, so two frames in a row show C0 C0 and empty frames are
// nothing. Inside a frame FESC TFEND (DB DC) stands for C0 and FESC TFESC (DB DD) for DB;
// a lone DC or DD is data. The first byte of a frame is the command: port in the high
// nibble, type in the low one (0 is data). Bytes before the first FEND belong to a frame
// seen only in part (a serial port opened mid-frame) and are dropped. A frame longer than
// any AX.25 frame is skipped as it streams, so the bytes held stay bounded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct KissFrame {
    std::uint8_t port = 0;
    std::uint8_t type = 0;  // 0: data
    std::string data;       // unescaped, without the command byte
};

class KissDeframer {
public:
    static constexpr std::size_t defaultMaxFrameLength = 64 * 1024;

    explicit KissDeframer(std::size_t maxFrameLength = defaultMaxFrameLength)
        : maxFrameLength_(maxFrameLength)
    { }

    // Hands every frame completed by `bytes` to `onFrame`, in stream order. `onFrame` may
    // call reset(); the rest of `bytes` is then dropped.
    void feed(std::string_view bytes, const std::function<void(const KissFrame&)>& onFrame);

    // Forgets the frame in progress and waits for the next FEND, as on a new connection.
    void reset();

    // Frames skipped because they grew longer than the limit.
    std::uint64_t oversizedFrames() const { return oversizedFrames_; }
    // Frames dropped for an FESC followed by anything but TFEND or TFESC.
    std::uint64_t badEscapes() const { return badEscapes_; }
    // Bytes held for the frame in progress, the command byte included.
    std::size_t bufferedBytes() const { return frame_.size(); }

private:
    enum class State { Hunting, InFrame, Escaped, Skipping };
    void finishFrame(const std::function<void(const KissFrame&)>& onFrame);

    std::size_t maxFrameLength_;
    State state_ = State::Hunting;
    std::string frame_;  // command byte and unescaped data so far
    std::uint64_t oversizedFrames_ = 0;
    std::uint64_t badEscapes_ = 0;
    std::uint64_t generation_ = 0;  // bumped by reset(), so feed() notices a reset from onFrame
};
