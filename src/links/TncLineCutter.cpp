#include "links/TncLineCutter.h"

void TncLineCutter::append(std::string_view bytes,
                           const std::function<void(const std::string&)>& onLine)
{
    // The kept text holds no terminator, so only the new bytes need scanning.
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        const std::string_view piece = bytes.substr(0, end);
        // A line already counted as over-long only awaits its end.
        if (!dropping_ && buffer_.size() + piece.size() > longestLine_) {
            ++overlongLines_;
            buffer_.clear();
            buffer_.shrink_to_fit();
            dropping_ = true;
        } else if (!dropping_) {
            buffer_.append(piece);
        }
        if (end == std::string_view::npos)
            return;
        bytes.remove_prefix(end + 1);
        if (!dropping_ && buffer_.size() >= shortestLineKept) {
            const std::string line = std::move(buffer_);
            buffer_.clear();
            onLine(line);
        } else {
            buffer_.clear();
        }
        dropping_ = false;
    }
}
