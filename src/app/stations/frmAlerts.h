#pragma once

#include "stations/StationAlerts.h"

#include <QWidget>

#include <functional>
#include <string>

class QTreeWidget;

// The Alerts window: every alert raised since start with its time, station and reason,
// newest at the bottom. Clicking one asks for the station to be shown on the map.
class frmAlerts final : public QWidget {
    Q_OBJECT
public:
    // `timeText` gives the shown time of a UTC day number.
    frmAlerts(std::function<QString(double utc)> timeText, QWidget* parent = nullptr);

    void add(const StationAlert& alert);
    QTreeWidget* const lstAlerts;

signals:
    void stationChosen(const std::string& name);

private:
    std::function<QString(double)> timeText_;
};
