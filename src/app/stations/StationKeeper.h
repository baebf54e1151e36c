#pragma once
// Keeps the station table across restarts and ages it out: restores the stations file at
// start in batches on the event loop (the window stays responsive with tens of thousands of
// stations), writes it every few minutes and on exit, and removes expired stations once a
// minute. What goes wrong is told once as a status text.

#include "stations/StationAlerts.h"
#include "stations/StationsFile.h"
#include "stations/StationsSettings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Clock;
class PacketPipeline;

class StationKeeper final : public QObject {
    Q_OBJECT
public:
    static constexpr int saveIntervalMs = 5 * 60 * 1000;
    static constexpr int expiryIntervalMs = 60 * 1000;
    // Stations restored in one turn of the event loop.
    static constexpr std::size_t restoreBatch = 250;

    // An empty `filePath` keeps nothing: no file is read or written.
    StationKeeper(PacketPipeline& pipeline, const Clock& clock, QString filePath,
                  QObject* parent = nullptr);

    void applySettings(const StationsSettings& settings);

    // Reads the file and restores its stations in batches on later turns of the event loop;
    // a damaged file is set aside. A file that is there but cannot be read is set aside too, or
    // where it is no regular file, saving is off until the program starts again.
    void startRestore();
    // From startRestore until restoreFinished.
    bool restoring() const { return restoring_; }
    // The stations restored so far by the running or last restore.
    std::size_t restored() const { return restored_; }

    // Writes the file now (nothing while keeping or saving is off); false when it could not be
    // written.
    bool save();
    // Removes the stations that have reached the expiry age.
    void expireNow();

    // While a replay fills the table, what is kept is the live stations: those in the table
    // when the replay started, with their check marks, and what the links deliver meanwhile
    // (stationHeard). The file gets those, nothing expires, and when the replay ends they are
    // put back in the table.
    void replayStarted();
    void replayEnded();
    bool replaying() const { return replaying_; }
    // Every row written from a received line; those from a radio link are kept while
    // replaying.
    void stationHeard(const StationHeard& heard);

    // Installed by the main window: true while the map output cannot take uploads yet (its
    // start-up check runs); the restore waits, so every restored station is uploaded.
    std::function<bool()> holdRestore;

    const QString& filePath() const { return filePath_; }
    void setExpiryInterval(int ms) { expiry_.setInterval(ms); }
    void setSaveInterval(int ms) { saver_.setInterval(ms); }

signals:
    void statusMessage(const QString& text);
    void restoreFinished();

private:
    void readFile();
    void restoreSome();
    void finishRestore();
    void keepUnreadable(const std::string& path, const QString& error);
    void keepUnsaved(const QString& why);
    std::vector<KeptStation> liveStations() const;

    PacketPipeline& pipeline_;
    const Clock& clock_;
    QString filePath_;
    StationsSettings settings_;
    QTimer saver_;
    QTimer expiry_;
    std::vector<KeptStation> pending_;
    std::size_t next_ = 0;
    std::size_t restored_ = 0;
    bool restoring_ = false;
    // The last write failed: the next failure is not told again.
    bool saveFailing_ = false;
    // The file could not be read nor set aside: it is never written over.
    bool savingOff_ = false;
    bool replaying_ = false;
    // The live table as the replay found it, and the lines heard since, oldest first.
    std::vector<KeptStation> liveBeforeReplay_;
    std::vector<KeptStation> heardDuringReplay_;
    // The Monitor and Track marks of the live stations by name, for those heard again.
    std::map<std::string, std::pair<bool, bool>> liveMarks_;
};
