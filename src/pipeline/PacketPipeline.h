#pragma once
// The path of every received line, in one place and one order: packet intake decodes it,
// the station table writes the station's row, the map model is told of that row with the
// decoder's results, and then the subscribers (the map outputs, the alerts) hear of it in one
// batch of changes by station id. The windows, the links and the recording only hand lines in
// and read the parts out.

#include "aprs/Decoder.h"
#include "intake/PacketIntake.h"
#include "intake/StationChanges.h"
#include "intake/StationTable.h"
#include "map/MapStations.h"
#include "stations/StationAlerts.h"
#include "stations/StationPatterns.h"
#include "stations/StationsFile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class Clock;
class LocaleTexts;

// A line as it is fed again on a rebuild: the same arguments `Processline` takes.
struct PipelineLine {
    std::string line;
    std::string datasource;
    double TimeDate = 0;
    std::int16_t TimeOffset = 0;
    // The station this line writes had already moved by then: a seek feeds only a station's
    // last lines, which may show it standing still.
    bool moved = false;
};

// Lines from one data source whose position placed no station, by reason.
struct SkippedLines {
    // The sender, object or item name is empty, longer than APRS allows (9 bytes; an item's
    // 3 to 9), has blanks at its ends or a control byte.
    std::uint64_t invalidName = 0;
    // An object or item of another sender named like a station whose own packets made its row.
    std::uint64_t ownRowOfAnother = 0;
};

class PacketPipeline {
public:
    PacketPipeline(const Clock& clock, const LocaleTexts& locale, std::int32_t timeZoneBias);
    PacketPipeline(const PacketPipeline&) = delete;
    PacketPipeline& operator=(const PacketPipeline&) = delete;

    // The single entry of received lines (links, playback). Always true.
    bool Processline(const std::string& inputline, const std::string& datasource,
                     double TimeDate = 0, std::int16_t TimeOffset = 0);

    // Subscribers hear every batch of changes, in the order they subscribed, after the table
    // and the map model have them. Not owned; one must unsubscribe before it goes.
    void subscribe(StationSubscriber* subscriber);
    void unsubscribe(StationSubscriber* subscriber);
    // While one lives, the changes gather into one batch, published when the outermost goes.
    // A received line, a rebuild, a refill, a restore and a removal are a batch each already.
    class Batch {
    public:
        explicit Batch(PacketPipeline& pipeline);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PacketPipeline& pipeline_;
    };

    // Forgets every station: the table and the map model are empty; the batch is a reset.
    void clear();
    // Clears, then feeds `lines` in order, and publishes one reset. The table ends as feeding
    // the same lines one by one would leave it.
    void rebuild(const std::vector<PipelineLine>& lines);
    // The same in place: the stations that come back keep their rows (ids, check marks,
    // waypoint numbers) and nothing is freed and made again; those no line writes leave the
    // table and the map model. The batch lists only the stations whose row shows another line
    // than before (added or changed) and those that left (or is a reset past the list's
    // limit). Returns the names of the rows removed (StationTable::endRefill).
    std::vector<std::string> refill(std::vector<PipelineLine> lines);

    // Stations whose source callsign (of any layer of a third-party packet) or object or item
    // name matches a pattern are counted and kept out of the table, the map model and the map
    // output; those already in the table leave it.
    void setIgnored(StationPatterns patterns);
    const StationPatterns& ignored() const { return ignored_; }
    // Positions kept out since start because their station is ignored.
    std::uint64_t ignoredPackets() const { return ignoredPackets_; }

    // Received lines (not those a rebuild or restore feeds) kept out since start because of
    // the station they would place, for the tag of their data source.
    SkippedLines skippedLines(std::string_view datasource) const;
    // Objects and items of other senders kept off this station's own row since the row was
    // made (by name, in any case).
    std::uint64_t keptOffRow(std::string_view name) const;

    // Takes the stations of these names out of the table and the map model; the batch lists
    // them as removed (the map output deletes their waypoints). Unknown names are passed over.
    // Returns how many stations left.
    std::size_t removeStations(const std::vector<std::string>& names);
    bool removeStation(const std::string& name) { return removeStations({name}) == 1; }

    // What a received line's batch tells the alerts and the stations file: each station it
    // wrote, new or heard again. None for any other batch (a rebuild, a seek, a restore).
    std::vector<StationHeard> heardIn(const StationChanges& changes) const;

    // Puts a station from the stations file back: its line is fed with its reception time and
    // its check marks set, in one batch. False, and nothing changes, when the line yields no
    // position or the station is in the table already (heard since the start: what was heard
    // is newer than the file).
    bool restoreStation(const KeptStation& station);

    Decoder& decoder() { return decoder_; }
    const Decoder& decoder() const { return decoder_; }
    PacketIntake& intake() { return intake_; }
    StationTable& table() { return table_; }
    const StationTable& table() const { return table_; }
    MapStations& mapStations() { return mapStations_; }
    const MapStations& mapStations() const { return mapStations_; }

private:
    // What a line read yielded, admitted, then written or removed; the row written or 0.
    int take(IntakeResult&& read);
    void rowWritten(std::int32_t row);
    void noteWritten(StationId id, bool added);
    void noteReset();
    void noteRemoved(StationId id, std::string name);
    void publish();
    void feedLines(const std::vector<PipelineLine>& lines);
    // The same, the lines' texts taken over rather than copied.
    void feedLines(std::vector<PipelineLine>&& lines);
    // Whether a decoded position may write its station (asked before the row is written).
    bool admit(std::string_view line, const PacketFields& fields);

    Decoder decoder_;
    StationTable table_;
    PacketIntake intake_;
    MapStations mapStations_;
    std::vector<StationSubscriber*> subscribers_;
    StationChanges pending_;
    // The ids listed in pending_.added and pending_.changed.
    std::unordered_set<StationId> noted_;
    int batchDepth_ = 0;
    // Set while a rebuild or a refill feeds its lines: the batch is made at the end.
    bool rebuilding_ = false;
    bool restoring_ = false;
    bool feedingMoved_ = false;
    StationPatterns ignored_;
    std::uint64_t ignoredPackets_ = 0;
    // The data source of the line Processline is handling; null while a rebuild feeds lines.
    const std::string* receivedFrom_ = nullptr;
    std::map<std::string, SkippedLines, std::less<>> skipped_;
    // Folded name -> objects and items kept off that row; entries leave with their rows.
    std::map<std::string, std::uint64_t, std::less<>> keptOffRows_;
};
