#pragma once
// Shared by the fuzz targets: a checked invariant that stops the run, and reads of a
// stream cut at points chosen by the fuzz input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

// abort() makes libFuzzer save the input that broke the invariant.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant failed: %s (%s:%d)\n", #condition, __FILE__,           \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input's first byte gives the number of cuts (0..16), the next two bytes per cut its
// offset; the rest is the stream, returned in the order it would arrive in reads.
struct CutStream {
    std::string_view whole;
    std::vector<std::string_view> reads;
};

inline CutStream cutStream(std::string_view input)
{
    CutStream cut;
    if (input.empty())
        return cut;
    const std::size_t count = static_cast<unsigned char>(input[0]) % 17;
    input.remove_prefix(1);
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < count && input.size() >= 2; ++i) {
        offsets.push_back(static_cast<unsigned char>(input[0]) |
                          (static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8));
        input.remove_prefix(2);
    }
    cut.whole = input;
    for (std::size_t& offset : offsets)
        offset %= input.size() + 1;
    std::sort(offsets.begin(), offsets.end());
    std::size_t from = 0;
    for (std::size_t offset : offsets) {
        cut.reads.push_back(input.substr(from, offset - from));
        from = offset;
    }
    cut.reads.push_back(input.substr(from));
    return cut;
}
