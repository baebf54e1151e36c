#pragma once
// Which recorded entry a playback tick feeds, found from the media position.

#include <cstddef>
#include <vector>

struct RecordingEntry;

// Entry i is current while the position lies strictly between its position and that of
// entry i + 1. The interval is kept between ticks and searched again only when the position
// leaves it; the search relies on positions that rise with the index, as they do when one
// video plays forward while recording. A position exactly on a boundary never starts a new
// interval: the entry before stays current. Before the first recorded position entry 0
// (the empty line) is current; past the last one the last entry is, so the last recorded
// line is played too.
class PlaybackCursor {
public:
    // Back to entry 0 with an empty interval at 0.
    void reset();

    // Moves to the entry whose interval holds `position` and returns its index.
    // `entries` includes entry 0; the index is always valid for it.
    std::size_t advance(const std::vector<RecordingEntry>& entries, double position);

    std::size_t currentEntry() const { return currentEntry_; }
    double intervalStart() const { return intervalStart_; }
    double intervalEnd() const { return intervalEnd_; }

private:
    std::size_t currentEntry_ = 0;
    double intervalStart_ = 0;
    double intervalEnd_ = 0;
};
