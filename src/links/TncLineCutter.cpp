#include "links/TncLineCutter.h"

void TncLineCutter::append(std::string_view bytes,
                           const std::function<void(const std::string&)>& onLine)
{
    // The kept text holds no terminator, so only the new bytes need scanning.
    std::size_t lineStart = 0;
    std::size_t scan = buffer_.size();
    buffer_.append(bytes);
    std::string completed;
    for (; scan < buffer_.size(); ++scan) {
        const char c = buffer_[scan];
        if (c != '\r' && c != '\n')
            continue;
        if (scan - lineStart >= shortestLineKept) {
            completed.assign(buffer_, lineStart, scan - lineStart);
            onLine(completed);
        }
        lineStart = scan + 1;
    }
    buffer_.erase(0, lineStart);
}
