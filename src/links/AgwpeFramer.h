#pragma once
// Cuts the byte stream of an AGWPE TCP/IP connection into frames, following the
// AGWPE TCP/IP API tutorial: a 36-byte header whose bytes 28..31 hold the data length
// (32-bit little-endian), then that many data bytes. TCP delivers frames merged and
// split at random, so bytes are kept across feeds until a frame is whole. A data length
// beyond what any engine sends is not trusted: that frame's data is skipped as it streams.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct AgwpeFrame {
    std::uint32_t port = 0;
    char kind = 0;
    std::uint8_t pid = 0;
    std::string callFrom;  // NUL padding removed
    std::string callTo;
    std::string data;
};

class AgwpeFramer {
public:
    static constexpr std::size_t headerSize = 36;
    // Monitor texts are a few hundred bytes; engines refuse frames over about 2 KB.
    static constexpr std::uint32_t defaultMaxDataLength = 64 * 1024;

    explicit AgwpeFramer(std::uint32_t maxDataLength = defaultMaxDataLength)
        : maxDataLength_(maxDataLength)
    { }

    // Hands every frame completed by `bytes` to `onFrame`, in stream order.
    // `onFrame` may call reset(); the rest of `bytes` is then dropped.
    void feed(std::string_view bytes, const std::function<void(const AgwpeFrame&)>& onFrame);

    // Forgets a partial frame, as at the start of a new connection.
    void reset();

    // Frames whose data was skipped because its length was over the limit.
    std::uint64_t oversizedFrames() const { return oversizedFrames_; }
    // Bytes held for the frame in progress (header and data so far).
    std::size_t bufferedBytes() const { return header_.size() + frame_.data.size(); }

private:
    std::uint32_t maxDataLength_;
    std::string header_;
    AgwpeFrame frame_;
    std::uint64_t dataWanted_ = 0;  // data bytes still to come for the frame in progress
    bool inData_ = false;
    bool skipping_ = false;
    std::uint64_t oversizedFrames_ = 0;
    std::uint64_t generation_ = 0;  // bumped by reset(), so feed() notices a reset from onFrame
};

// The 36-byte request that asks the engine for monitored frames: kind "m", all else 0.
std::string agwpeMonitoringRequest();
