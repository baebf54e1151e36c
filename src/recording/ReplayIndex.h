#pragma once
// What replay needs to know of a recording beyond its entries: the order in which the
// entries are played (by position, entries of equal position in arrival order, so a line
// recorded after a step back of the video plays in its place), and for every station the
// entries that wrote its row, so that the stations as they were at any position can be
// rebuilt from a few lines per station instead of every line from the start.

#include "pipeline/PacketPipeline.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class Recording;

class ReplayIndex {
public:
    ReplayIndex();
    ~ReplayIndex();
    ReplayIndex(const ReplayIndex&) = delete;
    ReplayIndex& operator=(const ReplayIndex&) = delete;
    // Owns all it holds, so an index built on a worker thread can be handed over whole.
    ReplayIndex(ReplayIndex&&) noexcept;
    ReplayIndex& operator=(ReplayIndex&&) noexcept;

    // Told how many entries are learned of how many, now and then while assign runs; false
    // stops it.
    using Progress = std::function<bool(std::size_t learned, std::size_t total)>;
    // Learns every entry of `recording` anew (after a load or a new recording). False when
    // `progress` stopped it: the index is then empty.
    bool assign(const Recording& recording, const Progress& progress = {});
    // Learns the entries appended to `recording` since the last assign or append.
    void appended(const Recording& recording);

    // Recorded entries known, entry 0 not counted.
    std::size_t size() const { return order_.size(); }
    // The entry (its index in the recording) played as the rank-th, from 0.
    std::size_t entryAt(std::size_t rank) const { return order_[rank]; }
    // How many entries lie at or before `position`: those fed once the video reached it.
    std::size_t countUpTo(double position) const;
    // Stations that any entry writes.
    std::size_t stationCount() const { return stations_.size(); }

    // The lines that rebuild the stations as feeding every entry up to `position` left them:
    // for each station heard by then, in the order they were first heard, the last entry
    // that wrote it, preceded by the last one that carried a symbol when that was earlier.
    // Played-back lines, so with the empty data-source tag and no reception time; a station's
    // last line is marked `moved` when the station had moved by then.
    std::vector<PipelineLine> linesUpTo(const Recording& recording, double position) const;

private:
    struct Write {
        double position;
        std::uint32_t entry;
    };
    struct Station {
        std::vector<Write> writes;        // by position, then entry
        std::vector<Write> symbolWrites;  // those that carried a symbol
        // Where its history first made it a moving station, in the order the entries were
        // recorded; infinite while it never moved.
        double movedAt = std::numeric_limits<double>::infinity();
    };
    class Reader;

    void learn(const Recording& recording, std::size_t entry);
    const std::vector<std::uint32_t>& stationsByFirstHeard() const;

    std::vector<std::uint32_t> order_;
    std::vector<double> orderPositions_;
    std::vector<Station> stations_;
    std::size_t learned_ = 0;
    mutable std::vector<std::uint32_t> byFirstHeard_;
    mutable bool firstHeardStale_ = false;
    std::unique_ptr<Reader> reader_;
};
