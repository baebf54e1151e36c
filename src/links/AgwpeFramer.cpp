/*
 * Collects header bytes until 36 are there, then counts off the announced data bytes and hands the
 * frame to the callback. Progress is kept in members, so a feed may end at any byte. Oversized
 * frames go through the same counting without their data being stored.
 */
#include "links/AgwpeFramer.h"

#include <algorithm>

namespace {

// Starts at the highest byte, so 2C 01 00 00 gives 300. The cast keeps bytes over 127 from being
// sign-extended.
std::uint32_t readLittleEndian32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

// A field without a NUL makes find return npos, and the whole field is taken.
std::string paddedCall(std::string_view field)
{
    return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
}

}  // namespace

void AgwpeFramer::reset()
{
    header_.clear();
    frame_ = AgwpeFrame{};
    dataWanted_ = 0;
    inData_ = false;
    skipping_ = false;
    ++generation_;
}

void AgwpeFramer::feed(std::string_view bytes,
                       const std::function<void(const AgwpeFrame&)>& onFrame)
{
    const std::uint64_t generation = generation_;
    while (!bytes.empty()) {
        if (!inData_) {
            const std::size_t take = std::min(headerSize - header_.size(), bytes.size());
            header_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (header_.size() < headerSize)
                return;
            const std::string_view header(header_);
            frame_.port = readLittleEndian32(header.substr(0, 4));
            frame_.kind = header[4];
            frame_.pid = static_cast<std::uint8_t>(header[6]);
            frame_.callFrom = paddedCall(header.substr(8, 10));
            frame_.callTo = paddedCall(header.substr(18, 10));
            frame_.data.clear();
            dataWanted_ = readLittleEndian32(header.substr(28, 4));
            header_.clear();
            skipping_ = dataWanted_ > maxDataLength_;
            if (skipping_)
                ++oversizedFrames_;
            inData_ = true;
        }
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(dataWanted_, bytes.size()));
        if (!skipping_)
            frame_.data.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        dataWanted_ -= take;
        // A frame with data length 0 passes this test at once and is delivered without waiting for
        // another byte.
        if (dataWanted_ > 0)
            return;
        const bool deliver = !skipping_;
        inData_ = false;
        skipping_ = false;
        if (deliver) {
            // The frame is moved out and the state made ready first, so a reset() from the
            // callback cannot change the frame being read.
            const AgwpeFrame frame = std::move(frame_);
            frame_ = AgwpeFrame{};
            onFrame(frame);
            if (generation_ != generation)
                return;
        }
    }
}

std::string agwpeMonitoringRequest()
{
    std::string request(AgwpeFramer::headerSize, '\0');
    request[4] = 'm';
    return request;
}
