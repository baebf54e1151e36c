#pragma once
// The stations over time in the main window: the stations file kept and restored, expiry,
// the ignore list with its menu entries, the alerts with their window and dialogs. The main
// window makes one, hands it the parts it wires and calls it from a few handlers.

#include "app/stations/StationAlertCenter.h"
#include "app/stations/StationKeeper.h"
#include "intake/StationChanges.h"
#include "stations/StationsSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class Clock;
class LocaleTexts;
class PacketPipeline;
class QTableView;
class QWidget;
class SettingsStore;
class frmAlerts;

class StationsOverTime final : public QObject, public StationSubscriber {
    Q_OBJECT
public:
    // The stations file of the user: stations.txt in the user's data folder.
    static QString defaultFilePath();

    StationsOverTime(PacketPipeline& pipeline, SettingsStore& settings, const Clock& clock,
                     const LocaleTexts& locale, std::int32_t timeZoneBias, QString filePath,
                     QWidget* window);

    // Installed by the main window before start: a station to centre the map on, whether a
    // recording is played back.
    std::function<void(const std::string& name)> showOnMap;
    std::function<bool()> replaying;

    // Reads the settings, subscribes to the pipeline and starts the restore.
    void start();
    // The stations a received line wrote go to the stations file's keeper and the alerts.
    void stationsChanged(const StationChanges& changes) override;
    // The program ends: the stations file is written.
    void finish();

    // Adds a station's name to the ignore list: it leaves the table and stays out.
    void ignoreStation(const std::string& name);
    // The grid's row menu with "Ignore this station".
    void addRowMenu(QTableView* grid);

    void editIgnored();
    void editAlerts();
    void showAlertsWindow();
    // Null until the first alert or the first View > Alerts.
    frmAlerts* alertsWindow() const;

    StationKeeper& keeper() { return *keeper_; }
    StationAlertCenter& alerts() { return *alerts_; }
    const StationsSettings& settings() const { return settings_; }

signals:
    void statusMessage(const QString& text);

private:
    void apply(const StationsSettings& settings);
    void readHome();
    frmAlerts* ensureAlertsWindow();

    PacketPipeline& pipeline_;
    SettingsStore& store_;
    const LocaleTexts& locale_;
    std::int32_t timeZoneBias_;
    QWidget* window_;
    StationsSettings settings_;
    StationKeeper* keeper_;
    StationAlertCenter* alerts_;
    QPointer<frmAlerts> alertsWindow_;
};
