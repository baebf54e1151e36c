#include "pipeline/PacketPipeline.h"

#include "aprs/NumericValue.h"
#include "intake/PacketText.h"
#include "stations/StationAdmission.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

PacketPipeline::PacketPipeline(const Clock& clock, const LocaleTexts& locale,
                               std::int32_t timeZoneBias)
    : table_(locale, timeZoneBias),
      intake_(decoder_, table_, clock, locale, timeZoneBias)
{
    decoder_.initDecoder();
}

bool PacketPipeline::Processline(const std::string& inputline, const std::string& datasource,
                                 double TimeDate, std::int16_t TimeOffset)
{
    const Batch batch(*this);
    pending_.received = true;
    receivedFrom_ = &datasource;
    take(intake_.read(std::string_view(inputline), datasource, TimeDate, TimeOffset));
    receivedFrom_ = nullptr;
    return true;
}

PacketPipeline::Batch::Batch(PacketPipeline& pipeline) : pipeline_(pipeline)
{
    ++pipeline_.batchDepth_;
}

PacketPipeline::Batch::~Batch()
{
    if (--pipeline_.batchDepth_ == 0)
        pipeline_.publish();
}

void PacketPipeline::subscribe(StationSubscriber* subscriber)
{
    if (subscriber &&
        std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
        subscribers_.push_back(subscriber);
}

void PacketPipeline::unsubscribe(StationSubscriber* subscriber)
{
    std::erase(subscribers_, subscriber);
}

void PacketPipeline::publish()
{
    StationChanges changes = std::move(pending_);
    pending_ = {};
    noted_.clear();
    // A copy: a subscriber may leave the list while it hears the batch.
    const std::vector<StationSubscriber*> subscribers = subscribers_;
    for (StationSubscriber* subscriber : subscribers)
        subscriber->stationsChanged(changes);
}

void PacketPipeline::noteWritten(StationId id, bool added)
{
    if (pending_.reset || !noted_.insert(id).second)
        return;
    (added ? pending_.added : pending_.changed).push_back(id);
    if (pending_.added.size() + pending_.changed.size() > StationChanges::listLimit)
        noteReset();
}

void PacketPipeline::noteReset()
{
    pending_.reset = true;
    pending_.added.clear();
    pending_.changed.clear();
    noted_.clear();
}

std::vector<StationHeard> PacketPipeline::heardIn(const StationChanges& changes) const
{
    std::vector<StationHeard> heard;
    if (!changes.received)
        return heard;
    for (const std::vector<StationId>* ids : {&changes.added, &changes.changed})
        for (const StationId id : *ids) {
            const int row = table_.rowOfId(id);
            if (row == 0)
                continue;
            const StationRecord& record = table_.record(row);
            StationHeard station;
            station.name = record.name;
            station.line = record.line;
            station.datasource = record.datasource;
            station.isNew = ids == &changes.added;
            station.latitude = record.latitude;
            station.longitude = record.longitude;
            heard.push_back(std::move(station));
        }
    return heard;
}

int PacketPipeline::take(IntakeResult&& read)
{
    if (read.outcome == IntakeResult::Outcome::Nothing)
        return 0;
    // Asked for a kill too: whoever may not move a row may not take it off either.
    if (!admit(read.report.line, decoder_.fields()))
        return 0;
    if (read.outcome == IntakeResult::Outcome::Killed) {
        // The row, the map's station and (by the batch's removal) the waypoint go; a restored
        // line never removes a station beside it.
        if (!restoring_)
            removeStations({read.report.name});
        return 0;
    }
    const int row = table_.UpdateStation(read.report);
    rowWritten(row);
    return row;
}

bool PacketPipeline::admit(std::string_view line, const PacketFields& fields)
{
    const auto rowLine = [this](std::string_view name) -> const std::string* {
        const int row = table_.FindStationRow(name);
        return row > 0 ? &table_.cell(row, StationColumn::Line) : nullptr;
    };
    switch (admitStation(packetText(line), fields.stationName, ignored_, rowLine)) {
    case Admission::Admitted:
        break;
    case Admission::Ignored:
        ++ignoredPackets_;
        return false;
    case Admission::InvalidName:
        if (receivedFrom_)
            ++skipped_[*receivedFrom_].invalidName;
        return false;
    case Admission::OwnRowOfAnother:
        if (receivedFrom_)
            ++skipped_[*receivedFrom_].ownRowOfAnother;
        ++keptOffRows_[foldedCallsign(fields.stationName)];
        return false;
    }
    return !restoring_ || table_.FindStationRow(fields.stationName) == 0;
}

SkippedLines PacketPipeline::skippedLines(std::string_view datasource) const
{
    const auto found = skipped_.find(datasource);
    return found == skipped_.end() ? SkippedLines{} : found->second;
}

std::uint64_t PacketPipeline::keptOffRow(std::string_view name) const
{
    const auto found = keptOffRows_.find(foldedCallsign(name));
    return found == keptOffRows_.end() ? 0 : found->second;
}

void PacketPipeline::rowWritten(std::int32_t row)
{
    if (feedingMoved_)
        table_.markMoved(row);
    const StationRecord& record = table_.record(row);
    // Every row of the table is on the map: an id the map does not know is a new station.
    const bool isNew = !rebuilding_ && mapStations_.indexOf(record.id) < 0;
    // The decoder's results are those of the line that wrote the row: its symbol.
    mapStations_.stationWritten(table_, row, decoder_.fields());
    if (!rebuilding_)
        noteWritten(record.id, isNew);
}

void PacketPipeline::setIgnored(StationPatterns patterns)
{
    ignored_ = std::move(patterns);
    if (ignored_.empty())
        return;
    std::vector<std::string> names;
    for (int row = 1; row <= table_.rowCount(); ++row) {
        const StationRecord& record = table_.record(row);
        if (isIgnored(ignored_, packetText(record.line), record.name))
            names.push_back(record.name);
    }
    removeStations(names);
}

std::size_t PacketPipeline::removeStations(const std::vector<std::string>& names)
{
    std::vector<int> rows;
    std::vector<std::string> removed;
    std::vector<StationId> ids;
    for (const std::string& name : names) {
        const int row = table_.FindStationRow(name);
        if (row > 0 && std::find(rows.begin(), rows.end(), row) == rows.end()) {
            rows.push_back(row);
            removed.push_back(table_.record(row).name);
            ids.push_back(table_.record(row).id);
        }
    }
    if (rows.empty())
        return 0;
    const Batch batch(*this);
    table_.removeRows(rows);
    mapStations_.remove(removed);
    for (std::size_t i = 0; i < removed.size(); ++i) {
        keptOffRows_.erase(foldedCallsign(removed[i]));
        noteRemoved(ids[i], removed[i]);
    }
    return removed.size();
}

void PacketPipeline::noteRemoved(StationId id, std::string name)
{
    // Written and gone in one batch: nobody is to read its record.
    if (!noted_.empty() && noted_.erase(id) > 0) {
        std::erase(pending_.added, id);
        std::erase(pending_.changed, id);
    }
    pending_.removed.push_back({id, std::move(name)});
}

bool PacketPipeline::restoreStation(const KeptStation& station)
{
    double heardUtc = 0;
    const auto parsed = std::from_chars(
        station.heardUtc.data(), station.heardUtc.data() + station.heardUtc.size(), heardUtc);
    if (parsed.ec != std::errc())
        return false;
    const std::int32_t bias = table_.timeZoneBias();
    const Batch batch(*this);
    rebuilding_ = true;
    restoring_ = true;
    // The reception time goes in as local time with its bias, as a recording's lines do.
    const int row = take(intake_.read(std::string_view(station.line), station.datasource,
                                      heardUtc - bias / 1440.0, static_cast<std::int16_t>(bias)));
    rebuilding_ = false;
    restoring_ = false;
    if (row < 1)
        return false;
    // The stored text itself: the local time and bias taken apart and put together again
    // could differ from it in the last digit.
    table_.setCell(row, StationColumn::DateSerial, station.heardUtc);
    table_.setCell(row, StationColumn::Monitor, station.monitor ? "1" : "0");
    table_.setCell(row, StationColumn::Track, station.track ? "1" : "0");
    noteWritten(table_.record(row).id, true);
    return true;
}

void PacketPipeline::clear()
{
    const Batch batch(*this);
    table_.clear();
    mapStations_.clear();
    keptOffRows_.clear();
    noteReset();
}

std::vector<std::string> PacketPipeline::refill(std::vector<PipelineLine> lines)
{
    const Batch batch(*this);
    // Ids are never given twice: those from here on are the stations the refill adds.
    const StationId firstNew = table_.nextId();
    table_.beginRefill();
    rebuilding_ = true;
    feedLines(std::move(lines));
    rebuilding_ = false;
    std::vector<std::string> removed = table_.endRefill();
    // By id: the map knows a station under the name it last wrote, which the grid may have
    // changed since.
    std::vector<std::string> offTheMap;
    for (int i = 0; i < mapStations_.count(); ++i)
        if (table_.rowOfId(mapStations_.station(i).id) == 0) {
            offTheMap.push_back(mapStations_.station(i).name);
            noteRemoved(mapStations_.station(i).id, mapStations_.station(i).name);
        }
    mapStations_.remove(offTheMap);
    mapStations_.refillEnded();
    // Only what differs from what was shown: a station showing the line it showed is left.
    std::vector<int> differing;
    for (int row = 1; row <= table_.rowCount(); ++row)
        if (!table_.showsWhatItShowedBeforeRefill(row))
            differing.push_back(row);
    if (differing.size() > StationChanges::listLimit) {
        noteReset();
        return removed;
    }
    for (const int row : differing) {
        const StationId id = table_.record(row).id;
        noteWritten(id, id >= firstNew);
    }
    return removed;
}

void PacketPipeline::feedLines(const std::vector<PipelineLine>& lines)
{
    for (const PipelineLine& line : lines) {
        feedingMoved_ = line.moved;
        take(intake_.read(std::string_view(line.line), line.datasource, line.TimeDate,
                          line.TimeOffset));
    }
    feedingMoved_ = false;
}

void PacketPipeline::feedLines(std::vector<PipelineLine>&& lines)
{
    for (PipelineLine& line : lines) {
        feedingMoved_ = line.moved;
        take(intake_.read(std::move(line.line), line.datasource, line.TimeDate, line.TimeOffset));
    }
    feedingMoved_ = false;
}

void PacketPipeline::rebuild(const std::vector<PipelineLine>& lines)
{
    const Batch batch(*this);
    // A station that comes back keeps its id, so what refers to it by id still finds it.
    std::unordered_map<std::string, StationId> ids;
    ids.reserve(std::size_t(table_.rowCount()));
    for (int row = 1; row <= table_.rowCount(); ++row) {
        const StationRecord& record = table_.record(row);
        ids.try_emplace(record.foldedName, record.id);
    }
    clear();
    table_.reuseIds(std::move(ids));
    rebuilding_ = true;
    feedLines(lines);
    rebuilding_ = false;
    table_.reuseIds({});
}
