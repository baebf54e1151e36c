#pragma once
// What an AGWPE client does with the bytes it receives: cut them into frames, keep the
// monitored unproto ("U") frames and rewrite their monitor text into one-line packets.
// Other frame kinds and texts that cannot be rewritten are dropped.

#include "links/AgwpeFramer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class AgwpeStream {
public:
    // `onLine` may call reset(); the rest of the bytes then is dropped.
    void feed(std::string_view bytes, const std::function<void(const std::string&)>& onLine);
    // A new connection starts a new stream.
    void reset() { framer_.reset(); }

    std::uint64_t droppedTexts() const { return droppedTexts_; }
    const AgwpeFramer& framer() const { return framer_; }

private:
    AgwpeFramer framer_;
    std::uint64_t droppedTexts_ = 0;
};
