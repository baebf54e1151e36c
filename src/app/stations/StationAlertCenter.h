#pragma once
// Turns the alert rules' verdicts into what the user notices: a desktop notification through
// the system tray where the desktop has one (else a status text), a short sound, and a line in
// the list the Alerts window shows. Nothing during replay unless the user asked for it.

#include "stations/StationAlerts.h"
#include "stations/StationsSettings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Clock;
class QSoundEffect;
class QSystemTrayIcon;

class StationAlertCenter final : public QObject {
    Q_OBJECT
public:
    StationAlertCenter(const Clock& clock, QObject* parent = nullptr);
    ~StationAlertCenter() override;

    void applySettings(const StationsSettings& settings);
    void setHome(std::optional<HomePoint> home) { rules_.setHome(home); }
    // Installed by the main window: true while recorded lines are played back.
    std::function<bool()> replaying;

    // A station row written from a received line.
    void stationHeard(const StationHeard& heard);

    // Every alert raised since start, oldest first.
    const std::vector<StationAlert>& alerts() const { return alerts_; }
    // Tests and quiet desktops turn the sound off; the notification stays.
    void setSoundEnabled(bool enabled) { soundEnabled_ = enabled; }
    bool trayShown() const { return tray_ != nullptr; }

signals:
    void alertRaised(const StationAlert& alert);
    // On desktops without a tray, the notification's text.
    void statusMessage(const QString& text);

private:
    void notify(const StationAlert& alert);

    const Clock& clock_;
    StationAlerts rules_;
    bool duringReplay_ = false;
    bool soundEnabled_ = true;
    std::vector<StationAlert> alerts_;
    QSystemTrayIcon* tray_ = nullptr;
    QSoundEffect* sound_ = nullptr;
};
