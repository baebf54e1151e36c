/*
 * Moves stations between the stations file and the pipeline's table in short steps on the event
 * loop. A restore runs from startRestore through readFile to repeated calls of restoreSome, and
 * pending_ with next_ marks how much is still to do. liveStations is the one source of what a save
 * writes: the table plus the pending rest, or during a replay the lists set apart for it.
 * applySettings has to come before the file is read, because settings_ decides whether it is read
 * at all and which timers run.
 */
#include "app/stations/StationKeeper.h"

#include "base/Clock.h"
#include "base/NumberText.h"
#include "intake/StationTable.h"
#include "pipeline/PacketPipeline.h"
#include "stations/AtomicWrite.h"

#include <QDir>

StationKeeper::StationKeeper(PacketPipeline& pipeline, const Clock& clock, QString filePath,
                             QObject* parent)
    : QObject(parent),
      pipeline_(pipeline),
      clock_(clock),
      filePath_(std::move(filePath))
{
    // Only the intervals are set here; nothing is saved or expired by timer until applySettings
    // starts the timers.
    saver_.setInterval(saveIntervalMs);
    expiry_.setInterval(expiryIntervalMs);
    connect(&saver_, &QTimer::timeout, this, [this] { save(); });
    connect(&expiry_, &QTimer::timeout, this, &StationKeeper::expireNow);
}

void StationKeeper::applySettings(const StationsSettings& settings)
{
    settings_ = settings;
    // start() on a running timer begins its interval anew, so applying settings again puts the
    // next save a full interval off.
    if (settings_.keep && !filePath_.isEmpty() && !savingOff_)
        saver_.start();
    else
        saver_.stop();
    if (settings_.expireHours > 0)
        expiry_.start();
    else
        expiry_.stop();
}

void StationKeeper::startRestore()
{
    pending_.clear();
    next_ = 0;
    restored_ = 0;
    restoring_ = true;
    // Read on the event loop too, so the window shows before the file is read.
    QTimer::singleShot(0, this, &StationKeeper::readFile);
}

void StationKeeper::readFile()
{
    if (!settings_.keep || filePath_.isEmpty()) {
        finishRestore();
        return;
    }
    const std::string path = QDir::toNativeSeparators(filePath_).toStdString();
    std::string error;
    const std::optional<std::string> text = readWholeFile(path, error);
    if (!text) {
        // No text and no error counts as nothing to restore: no message, and saving stays on.
        if (!error.empty())
            keepUnreadable(path, QString::fromStdString(error));
        finishRestore();
        return;
    }
    StationsFileContent content = parseStationsFile(*text);
    if (!content.ok) {
        // Once the damaged file has another name, the next save can write filePath_ without
        // destroying it. An empty name means the move failed, so saving is switched off instead.
        const std::string aside = setFileAside(path, ".damaged");
        if (aside.empty()) {
            keepUnsaved(QStringLiteral("is damaged (%1) and could not be set aside")
                            .arg(QString::fromStdString(content.problem)));
        } else {
            emit statusMessage(QStringLiteral("Stations: %1 is damaged (%2) and was set aside as "
                                              "%3; the table starts empty")
                                   .arg(filePath_, QString::fromStdString(content.problem),
                                        QString::fromStdString(aside)));
        }
        finishRestore();
        return;
    }
    pending_ =
        stationsToRestore(std::move(content.stations), clock_.nowUtc(), settings_.expireHours);
    QTimer::singleShot(0, this, &StationKeeper::restoreSome);
}

void StationKeeper::restoreSome()
{
    // replayStarted can end the restore while a call is still queued; without this check that call
    // would emit restoreFinished a second time.
    if (!restoring_)
        return;
    if (holdRestore && holdRestore()) {
        QTimer::singleShot(10, this, &StationKeeper::restoreSome);
        return;
    }
    // With 600 pending stations, next_ goes 0, 250, 500, 600 over three turns. It also moves past
    // stations the pipeline turns down, which restored_ leaves out.
    const std::size_t end = std::min(pending_.size(), next_ + restoreBatch);
    for (; next_ < end; ++next_)
        if (pipeline_.restoreStation(pending_[next_]))
            ++restored_;
    if (next_ < pending_.size()) {
        QTimer::singleShot(0, this, &StationKeeper::restoreSome);
        return;
    }
    pending_.clear();
    pending_.shrink_to_fit();
    next_ = 0;
    finishRestore();
}

void StationKeeper::keepUnreadable(const std::string& path, const QString& error)
{
    // The file is there but its stations are not: writing the table over it would lose them.
    // A regular file is moved out of the way; anything else is left alone and not written.
    const std::string aside = isRegularFile(path) ? setFileAside(path, ".unreadable") : "";
    if (aside.empty()) {
        keepUnsaved(QStringLiteral("could not be read (%1)").arg(error));
        return;
    }
    emit statusMessage(QStringLiteral("Stations: %1 could not be read (%2) and was set aside as "
                                      "%3; the table starts empty")
                           .arg(filePath_, error, QString::fromStdString(aside)));
}

void StationKeeper::keepUnsaved(const QString& why)
{
    // Nothing sets this back to false, so a later applySettings cannot start the saver again.
    savingOff_ = true;
    saver_.stop();
    emit statusMessage(QStringLiteral("Stations: %1 %2; the table starts empty and is not saved "
                                      "until the program starts again")
                           .arg(filePath_, why));
}

bool StationKeeper::save()
{
    // True here means that no write failed, not that a file was written.
    if (!settings_.keep || filePath_.isEmpty() || savingOff_)
        return true;
    const std::vector<KeptStation> stations = liveStations();
    std::string error;
    if (writeFileAtomically(QDir::toNativeSeparators(filePath_).toStdString(),
                            stationsFileText(stations), error)) {
        saveFailing_ = false;
        return true;
    }
    if (!saveFailing_)
        emit statusMessage(QStringLiteral("Stations: %1 could not be written: %2")
                               .arg(filePath_, QString::fromStdString(error)));
    saveFailing_ = true;
    return false;
}

std::vector<KeptStation> StationKeeper::liveStations() const
{
    if (replaying_) {
        // The newest line of a station comes first: a restore keeps the first of a name.
        std::vector<KeptStation> stations(heardDuringReplay_.rbegin(), heardDuringReplay_.rend());
        stations.insert(stations.end(), liveBeforeReplay_.begin(), liveBeforeReplay_.end());
        return stations;
    }
    // A save halfway through a restore must not shorten the file: with 250 of 600 stations put
    // back, the table's are followed by the 350 still pending.
    std::vector<KeptStation> stations = keptStations(pipeline_.table());
    // Stations still waiting for their restore are kept as they were in the file.
    for (std::size_t i = next_; i < pending_.size(); ++i)
        stations.push_back(pending_[i]);
    return stations;
}

void StationKeeper::replayStarted()
{
    if (replaying_)
        return;
    // Has to run before replaying_ is set, since liveStations would then read the replay lists
    // instead of the table.
    liveBeforeReplay_ = liveStations();
    heardDuringReplay_.clear();
    liveMarks_.clear();
    const StationTable& table = pipeline_.table();
    for (int row = 1; row <= table.rowCount(); ++row)
        liveMarks_[table.cell(row, StationColumn::Name)] = {
            table.cell(row, StationColumn::Monitor) == "1",
            table.cell(row, StationColumn::Track) == "1"};
    replaying_ = true;
    // What a running restore had still to put back is in the list now.
    pending_.clear();
    next_ = 0;
    if (restoring_)
        finishRestore();
}

void StationKeeper::replayEnded()
{
    if (!replaying_)
        return;
    // Taken while replaying_ is still true and the lists are full; after the next lines it would
    // return the replay's stations as live ones.
    std::vector<KeptStation> live = liveStations();
    replaying_ = false;
    liveBeforeReplay_.clear();
    heardDuringReplay_.clear();
    liveMarks_.clear();
    // The replay's stations leave the table and the map output, the live ones come back.
    std::vector<std::string> replayed;
    for (int row = 1; row <= pipeline_.table().rowCount(); ++row)
        replayed.push_back(pipeline_.table().cell(row, StationColumn::Name));
    pipeline_.removeStations(replayed);
    pipeline_.clear();
    pending_ = stationsToRestore(std::move(live), clock_.nowUtc(), settings_.expireHours);
    next_ = 0;
    restored_ = 0;
    restoring_ = true;
    QTimer::singleShot(0, this, &StationKeeper::restoreSome);
}

void StationKeeper::stationHeard(const StationHeard& heard)
{
    // The replay's own lines come without a data source.
    if (!replaying_ || heard.datasource.empty())
        return;
    // A station that was not in the table when the replay started gets both marks off.
    const auto marks = liveMarks_.find(heard.name);
    const bool monitor = marks != liveMarks_.end() && marks->second.first;
    const bool track = marks != liveMarks_.end() && marks->second.second;
    heardDuringReplay_.push_back(
        {heard.line, heard.datasource, numberText(clock_.nowUtc()), monitor, track});
}

void StationKeeper::expireNow()
{
    // A skipped check is not made up for; the timer comes round again.
    if (restoring() || replaying_)
        return;
    pipeline_.removeStations(
        expiredStations(pipeline_.table(), clock_.nowUtc(), settings_.expireHours));
}

void StationKeeper::finishRestore()
{
    // Cleared before the signal, so a directly connected slot already sees restoring() as false.
    restoring_ = false;
    emit restoreFinished();
}
