/*
 * A state machine fed one byte at a time. state_ and frame_ outlive each feed() call, so a frame,
 * or even an escape pair, may be split between calls. Hunting and Skipping both discard bytes up
 * to the next FEND, but Skipping follows a frame that was already counted as bad.
 */
#include "links/KissDeframer.h"

namespace {

constexpr char fend = '\xC0';
constexpr char fesc = '\xDB';
constexpr char tfend = '\xDC';
constexpr char tfesc = '\xDD';

}  // namespace

void KissDeframer::reset()
{
    state_ = State::Hunting;
    frame_.clear();
    ++generation_;
}

void KissDeframer::finishFrame(const std::function<void(const KissFrame&)>& onFrame)
{
    if (frame_.empty())
        return;
    // A command byte of 0x10 gives port 1, type 0.
    const auto command = static_cast<unsigned char>(frame_.front());
    KissFrame frame{static_cast<std::uint8_t>(command >> 4),
                    static_cast<std::uint8_t>(command & 0x0F), frame_.substr(1)};
    // The callback gets its own copy of the data and finds the buffer already empty, so it may
    // call reset().
    frame_.clear();
    onFrame(frame);
}

void KissDeframer::feed(std::string_view bytes,
                        const std::function<void(const KissFrame&)>& onFrame)
{
    const std::uint64_t generation = generation_;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte == fend) {
            // An FEND right after an FESC ends the frame as well: the escape was never completed.
            if (state_ == State::Escaped) {
                ++badEscapes_;
                frame_.clear();
            } else if (state_ == State::InFrame) {
                finishFrame(onFrame);
                // Going on after a reset would set InFrame below and undo the Hunting state that
                // reset() chose.
                if (generation_ != generation)
                    return;
            }
            frame_.clear();
            state_ = State::InFrame;
            continue;
        }
        switch (state_) {
        case State::Hunting:
        case State::Skipping:
            break;
        case State::InFrame:
            if (byte == fesc) {
                state_ = State::Escaped;
                break;
            }
            frame_ += byte;
            break;
        case State::Escaped:
            if (byte != tfend && byte != tfesc) {
                ++badEscapes_;
                frame_.clear();
                state_ = State::Skipping;
                break;
            }
            frame_ += byte == tfend ? fend : fesc;
            state_ = State::InFrame;
            break;
        }
        // The command byte is not part of the frame's length.
        if (state_ != State::Skipping && frame_.size() > maxFrameLength_ + 1) {
            // With a limit of 4, the command byte and four data bytes pass; a sixth stored byte
            // ends up here.
            ++oversizedFrames_;
            frame_.clear();
            state_ = State::Skipping;
        }
    }
}
