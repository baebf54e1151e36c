#pragma once
// Cuts the text a TNC prints into lines at CR or LF. Lines of 10 characters or fewer
// are prompts, echoes or the empty piece between CR and LF, and are discarded. An
// unfinished line is kept for the next input, also across closing and reopening the port.

#include <functional>
#include <string>
#include <string_view>

class TncLineCutter {
public:
    static constexpr std::size_t shortestLineKept = 11;

    // Appends `bytes` and hands every completed line of more than 10 characters to
    // `onLine`, in order, without its terminator.
    void append(std::string_view bytes, const std::function<void(const std::string&)>& onLine);

    const std::string& pending() const { return buffer_; }

private:
    std::string buffer_;
};
