#pragma once
// Cuts the text a TNC prints into lines at CR or LF. Lines of 10 characters or fewer
// are prompts, echoes or the empty piece between CR and LF, and are discarded. An
// unfinished line is kept for the next input, also across closing and reopening the port.
// A line longer than any packet a TNC prints (a port at the wrong speed, a TNC in a binary
// mode) is dropped whole and counted, so the kept text stays bounded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TncLineCutter {
public:
    static constexpr std::size_t shortestLineKept = 11;
    // A monitored packet is a few hundred characters.
    static constexpr std::size_t defaultLongestLine = 64 * 1024;

    explicit TncLineCutter(std::size_t longestLine = defaultLongestLine) : longestLine_(longestLine)
    { }

    // Appends `bytes` and hands every completed line of 11 to longestLine characters to
    // `onLine`, in order, without its terminator.
    void append(std::string_view bytes, const std::function<void(const std::string&)>& onLine);

    // The unfinished line; empty while the rest of an over-long line is being dropped.
    const std::string& pending() const { return buffer_; }
    // Lines dropped because they grew longer than longestLine characters.
    std::uint64_t overlongLines() const { return overlongLines_; }

private:
    std::size_t longestLine_;
    std::string buffer_;
    bool dropping_ = false;  // inside a line already counted as over-long
    std::uint64_t overlongLines_ = 0;
};
