#include "recording/PlaybackCursor.h"

#include "recording/Recording.h"

#include <algorithm>
#include <cmath>
#include <limits>

void PlaybackCursor::reset()
{
    *this = PlaybackCursor();
}

std::size_t PlaybackCursor::advance(const std::vector<RecordingEntry>& entries, double position)
{
    const std::size_t last = entries.size() - 1;
    // The recording may have been replaced by a shorter one since the last tick.
    if (currentEntry_ > last)
        reset();

    const bool insideInterval = position > intervalStart_ && position < intervalEnd_;
    if (insideInterval || last == 0 || std::isnan(position))
        return currentEntry_;
    // Before the first recorded line nothing is fed but entry 0's empty line, also after
    // the video was moved back to its start.
    if (position < entries[1].position) {
        currentEntry_ = 0;
        intervalStart_ = 0;
        intervalEnd_ = entries[1].position;
        return currentEntry_;
    }

    // The last entry's interval reaches to the end of the media.
    const auto upperBound = [&](std::size_t i) {
        return i < last ? entries[i + 1].position : std::numeric_limits<double>::infinity();
    };
    // A step back searches up to the current entry, a step forward from it.
    std::size_t first = 1;
    std::size_t end = last;
    if (position < intervalStart_)
        end = std::min(currentEntry_, last);
    else
        first = std::max<std::size_t>(currentEntry_, 1);

    for (std::size_t i = first; i <= end; ++i) {
        if (entries[i].position < position && position < upperBound(i)) {
            currentEntry_ = i;
            intervalStart_ = entries[i].position;
            intervalEnd_ = upperBound(i);
            break;
        }
    }
    return currentEntry_;
}
