#pragma once
// The map output: the map program's API library, the start-up check that finds the
// program, the grid's actions on waypoints, and, as one of the window's station outputs, the
// upload of every station the pipeline writes and the deletion of those that leave. What goes
// wrong is told as status texts.

#include "ozi/ConnectionCheck.h"
#include "ozi/GridActions.h"
#include "ozi/OziApi.h"
#include "pipeline/StationOutputs.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SettingsStore;

class StationTable;

class MapProgramLink final : public QObject, public StationOutput {
    Q_OBJECT
public:
    MapProgramLink(StationTable& table, std::unique_ptr<OziApi> api, QObject* parent);

    // Deletes and creates the row's waypoint, and for the tracked row sends the moving-map
    // sentences, while the map program runs.
    void OziUpload(std::int32_t row);
    // What the station of that name last said, for its waypoint's description; installed by
    // the main window.
    std::function<std::string(const std::string& name)> commentOf;
    // Deletes the waypoint of a station that left the table, while the map program runs.
    void deleteWaypoint(const std::string& name);

    void sendStation(int row) override { OziUpload(row); }
    void withdrawStation(const std::string& name) override { deleteWaypoint(name); }

    // Tells the store of the stored [bridge] values the map bridge cannot use: the bridge
    // reads them itself when it is loaded and falls back to its defaults without a word.
    static void reportUnusableBridgeSettings(const SettingsStore& store);
    // Starts the connection check, which goes on in steps on later turns of the event loop.
    void mnuOzi_Click();

    ConnectionCheck& check() { return check_; }
    const ConnectionCheck& check() const { return check_; }
    GridActions& grid() { return grid_; }
    const GridActions& grid() const { return grid_; }

signals:
    void statusMessage(const QString& text);

private:
    void step();

    StationTable& table_;
    std::unique_ptr<OziApi> api_;
    ConnectionCheck check_;
    GridActions grid_;
    // Set while the map library reports waypoints it could not publish.
    bool uploadFailing_ = false;
};
