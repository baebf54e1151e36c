/*
 * Learns the replay order of a recording and which entries wrote each station, then answers how
 * the stations stood at a position. assign starts over and appended continues after learned_; both
 * rely on learn, which must see the entries in index order because its Reader keeps one station
 * table from call to call. The queries use binary search on vectors kept sorted by position, and
 * the order of first hearing is sorted again only when it is asked for after a change.
 */
#include "recording/ReplayIndex.h"

#include "aprs/Decoder.h"
#include "base/Clock.h"
#include "base/LocaleTexts.h"
#include "intake/PacketIntake.h"
#include "intake/StationTable.h"
#include "map/StationSymbol.h"
#include "recording/Recording.h"

#include <algorithm>

namespace {

// Reading which stations a line writes needs no time of day.
class NoClock final : public Clock {
public:
    double nowLocal() const override { return 0; }
    double nowUtc() const override { return 0; }
};

// A template because Write is private to ReplayIndex and cannot be named by a free function.
template <typename Writes>
void insertInOrder(Writes& writes, double position, std::uint32_t entry)
{
    // The newest entry has the highest index, so among equal positions it goes last.
    if (writes.empty() || writes.back().position <= position) {
        writes.push_back({position, entry});
        return;
    }
    // Finds the first greater position: a new 4 among 1, 4, 4, 9 goes in just before the 9.
    const auto at = std::upper_bound(writes.begin(), writes.end(), position,
                                     [](double p, const auto& w) { return p < w.position; });
    writes.insert(at, {position, entry});
}

// The last write at or before `position`, or null.
template <typename Write>
const Write* lastUpTo(const std::vector<Write>& writes, double position)
{
    // The write before the first later one is the answer: among positions 2, 5, 5, 8, asking for 5
    // gives the second 5. If the search ends at the beginning, there is no write or all are later.
    const auto after = std::upper_bound(writes.begin(), writes.end(), position,
                                        [](double p, const Write& w) { return p < w.position; });
    return after == writes.begin() ? nullptr : &*(after - 1);
}

}  // namespace

// Packet intake of its own, over a station table of its own that is never shown: each line
// goes the same way as in the pipeline, so the stations it writes are those it will write
// there. A station's row number in this table is its number in the index.
class ReplayIndex::Reader {
public:
    Reader() : table(locale, 0), intake(decoder, table, clock, locale, 0) { decoder.initDecoder(); }

    struct Written {
        std::uint32_t station;
        bool symbol;
        bool moved;
    };

    // Returns the same vector each time, so the result holds only until the next call. It has one
    // element when the line gave a position and none otherwise.
    const std::vector<Written>& read(const std::string& line)
    {
        written.clear();
        const IntakeResult read = intake.read(line, noSource, 0, 0);
        if (read.outcome == IntakeResult::Outcome::Position) {
            const int row = table.UpdateStation(read.report);
            // The symbol flag speaks of this line alone; the moved flag is the station's state in
            // the table after all lines read so far.
            written.push_back(
                {static_cast<std::uint32_t>(row - 1),
                 stationSymbolFrom(decoder.fields().symbolTable, decoder.fields().symbolCode)
                     .has_value(),
                 table.record(row).hasMoved});
        }
        return written;
    }

    // Members are built in the order declared here, so the clock, locale and decoder must stay
    // above the table and intake that are constructed from them.
    NoClock clock;
    EnglishUsLocaleTexts locale;
    const std::string noSource;
    Decoder decoder;
    StationTable table;
    PacketIntake intake;
    std::vector<Written> written;
};

// The Reader sits behind a pointer, so moving an index leaves the Reader and its interlinked
// members at their address.
ReplayIndex::ReplayIndex() : reader_(std::make_unique<Reader>())
{ }

// Defaulted here and not in the header, because unique_ptr needs the complete Reader type to
// delete it.
ReplayIndex::~ReplayIndex() = default;
ReplayIndex::ReplayIndex(ReplayIndex&&) noexcept = default;
ReplayIndex& ReplayIndex::operator=(ReplayIndex&&) noexcept = default;

bool ReplayIndex::assign(const Recording& recording, const Progress& progress)
{
    order_.clear();
    orderPositions_.clear();
    stations_.clear();
    byFirstHeard_.clear();
    firstHeardStale_ = false;
    learned_ = 0;
    // A used Reader still has the stations of the earlier recording in its table and would number
    // new ones after them.
    reader_ = std::make_unique<Reader>();
    order_.reserve(recording.entryCount());
    orderPositions_.reserve(recording.entryCount());
    // appended calls assign only when the recording has fewer entries than learned_, which is 0
    // here, so the two cannot call each other endlessly.
    if (!progress) {
        appended(recording);
        return true;
    }
    // Often enough that a stop is answered within milliseconds, rarely enough to cost nothing.
    constexpr std::size_t askEvery = 4096;
    const std::size_t total = recording.entryCount();
    while (learned_ < total) {
        if (learned_ % askEvery == 0 && !progress(learned_, total)) {
            *this = ReplayIndex();
            return false;
        }
        // Raised before the call because entries count from 1: with none learned, entry 1 is next.
        learn(recording, ++learned_);
    }
    // The answer is ignored, since nothing is left to stop.
    progress(total, total);
    return true;
}

void ReplayIndex::appended(const Recording& recording)
{
    // A recording that shrank was replaced without telling: learn it anew.
    if (recording.entryCount() < learned_) {
        assign(recording);
        return;
    }
    while (learned_ < recording.entryCount())
        learn(recording, ++learned_);
}

void ReplayIndex::learn(const Recording& recording, std::size_t entry)
{
    const double position = recording.entry(entry).position;
    const auto index = static_cast<std::uint32_t>(entry);
    // Recording without a step back only appends. Otherwise both vectors get their element at the
    // same offset, as they must stay parallel: with entries 1, 2, 3 at 1, 5, 9, an entry 4 at
    // position 5 gives the order 1, 2, 4, 3.
    if (orderPositions_.empty() || orderPositions_.back() <= position) {
        order_.push_back(index);
        orderPositions_.push_back(position);
    } else {
        const auto at = std::upper_bound(orderPositions_.begin(), orderPositions_.end(), position);
        // The offset is computed while the iterator is still valid; the insertion into
        // orderPositions_ invalidates it.
        order_.insert(order_.begin() + (at - orderPositions_.begin()), index);
        orderPositions_.insert(at, position);
    }

    for (const Reader::Written& written : reader_->read(recording.entry(entry).line)) {
        if (written.station >= stations_.size()) {
            stations_.resize(written.station + 1);
            firstHeardStale_ = true;
        }
        // Taken after the resize, which may move the elements.
        Station& station = stations_[written.station];
        // The order of first hearing changes only with a station's first write.
        if (station.writes.empty() || position < station.writes.front().position)
            firstHeardStale_ = true;
        insertInOrder(station.writes, position, index);
        if (written.symbol)
            insertInOrder(station.symbolWrites, position, index);
        // Lines can arrive out of position order, so the smallest position is kept: moving at 40
        // and, after a step back, at 25 gives 25.
        if (written.moved)
            station.movedAt = std::min(station.movedAt, position);
    }
}

// With positions 1, 3, 3, 7, asking for 3 gives 3.
std::size_t ReplayIndex::countUpTo(double position) const
{
    return static_cast<std::size_t>(
        std::upper_bound(orderPositions_.begin(), orderPositions_.end(), position) -
        orderPositions_.begin());
}

// Refreshes a cached order although it is const, so calls on one index from several threads need a
// lock.
const std::vector<std::uint32_t>& ReplayIndex::stationsByFirstHeard() const
{
    if (firstHeardStale_) {
        byFirstHeard_.clear();
        for (std::uint32_t s = 0; s < stations_.size(); ++s)
            if (!stations_[s].writes.empty())
                byFirstHeard_.push_back(s);
        std::sort(byFirstHeard_.begin(), byFirstHeard_.end(),
                  [this](std::uint32_t a, std::uint32_t b) {
                      const Write& x = stations_[a].writes.front();
                      const Write& y = stations_[b].writes.front();
                      // Equal positions are settled by entry number, which is the arrival order.
                      return x.position != y.position ? x.position < y.position : x.entry < y.entry;
                  });
        firstHeardStale_ = false;
    }
    return byFirstHeard_;
}

std::vector<PipelineLine> ReplayIndex::linesUpTo(const Recording& recording, double position) const
{
    std::vector<PipelineLine> lines;
    // Only an estimate, one line per station and a quarter more for symbol lines; the vector grows
    // if that is too little.
    lines.reserve(stations_.size() + stations_.size() / 4);
    for (std::uint32_t s : stationsByFirstHeard()) {
        const Station& station = stations_[s];
        // Stations come by first position, so all that follow were first heard later still. Past
        // this check the last write cannot be null.
        if (station.writes.front().position > position)
            break;
        const Write* last = lastUpTo(station.writes, position);
        const Write* symbol = lastUpTo(station.symbolWrites, position);
        if (symbol && symbol->entry != last->entry)
            lines.push_back({recording.entry(symbol->entry).line, std::string(), 0, 0});
        lines.push_back(
            {recording.entry(last->entry).line, std::string(), 0, 0, station.movedAt <= position});
    }
    return lines;
}
