/*
 * Connects the keeper and the alert center to the pipeline, the settings store and the windows.
 * After start, a station change from the pipeline is turned into heard stations, which go to both
 * of them. Changed settings take one road: a dialog or ignoreStation makes a changed copy, writes
 * it to the store and passes it to apply, which spreads it to the keeper, the alert center and the
 * pipeline's ignore list. finish does the last save.
 */
#include "app/stations/StationsOverTime.h"

#include "app/stations/StationsDialogs.h"
#include "app/stations/frmAlerts.h"
#include "base/LocaleTexts.h"
#include "base/SettingsStore.h"
#include "intake/StationTable.h"
#include "map/MapSettings.h"
#include "pipeline/PacketPipeline.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>

QString StationsOverTime::defaultFilePath()
{
    // Only builds the path; it neither creates the folder nor looks for the file.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("stations.txt"));
}

StationsOverTime::StationsOverTime(PacketPipeline& pipeline, SettingsStore& settings,
                                   const Clock& clock, const LocaleTexts& locale,
                                   std::int32_t timeZoneBias, QString filePath, QWidget* window)
    : QObject(window),
      pipeline_(pipeline),
      store_(settings),
      locale_(locale),
      timeZoneBias_(timeZoneBias),
      window_(window),
      keeper_(new StationKeeper(pipeline, clock, std::move(filePath), this)),
      alerts_(new StationAlertCenter(clock, this))
{
    connect(keeper_, &StationKeeper::statusMessage, this, &StationsOverTime::statusMessage);
    connect(alerts_, &StationAlertCenter::statusMessage, this, &StationsOverTime::statusMessage);
    connect(alerts_, &StationAlertCenter::alertRaised, this, [this](const StationAlert& alert) {
        // A window made now lists every alert so far, this one too.
        if (alertsWindow_)
            alertsWindow_->add(alert);
        else
            ensureAlertsWindow();
    });
    // The home point is set in the map window; it is read again with each expiry check.
    auto* homeTimer = new QTimer(this);
    // A home point changed in the map window can take up to a minute to reach the alert rules;
    // editAlerts reads it at once.
    homeTimer->setInterval(StationKeeper::expiryIntervalMs);
    connect(homeTimer, &QTimer::timeout, this, &StationsOverTime::readHome);
    homeTimer->start();
}

void StationsOverTime::start()
{
    // Looks up the callback at each call, so it may be installed after start; without one, no
    // replay is assumed.
    alerts_->replaying = [this] { return replaying && replaying(); };
    pipeline_.subscribe(this);
    // Settings go in before the restore begins, because the keeper's file reading depends on them.
    apply(StationsSettings::read(store_));
    readHome();
    keeper_->startRestore();
}

void StationsOverTime::stationsChanged(const StationChanges& changes)
{
    for (const StationHeard& heard : pipeline_.heardIn(changes)) {
        // The keeper takes a station only during a replay and drops it otherwise, so both can be
        // told of each one.
        keeper_->stationHeard(heard);
        alerts_->stationHeard(heard);
    }
}

void StationsOverTime::finish()
{
    keeper_->save();
    if (alertsWindow_)
        alertsWindow_->close();
}

void StationsOverTime::apply(const StationsSettings& settings)
{
    // Does not write to the store; callers that change a setting have done so before.
    settings_ = settings;
    keeper_->applySettings(settings_);
    alerts_->applySettings(settings_);
    pipeline_.setIgnored(StationPatterns(settings_.ignore));
}

void StationsOverTime::readHome()
{
    const MapSettings map = MapSettings::read(
        [this](const std::string& key, const std::string& fallback) {
            return store_.read(MapSettings::section, key, fallback);
        },
        [this](const std::string& key, const std::string& stored, const std::string& used) {
            store_.reportUnusable(MapSettings::section, key, stored, used);
        });
    alerts_->setHome(map.hasHome
                         ? std::optional<HomePoint>(HomePoint{map.homeLatitude, map.homeLongitude})
                         : std::nullopt);
}

void StationsOverTime::ignoreStation(const std::string& name)
{
    if (name.empty())
        return;
    StationsSettings changed = settings_;
    StationPatterns patterns(changed.ignore);
    patterns.add(name);
    changed.ignore = patterns.text();
    changed.write(store_);
    apply(changed);
}

void StationsOverTime::addRowMenu(QTableView* grid)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
        const QModelIndex index = grid->indexAt(at);
        if (!index.isValid())
            return;
        // Model rows count from 0 and table rows from 1. The name is copied now, as the row may
        // hold another station by the time the user picks the action.
        const std::string name = pipeline_.table().cell(index.row() + 1, StationColumn::Name);
        auto* menu = new QMenu(grid);
        menu->setObjectName(QStringLiteral("mnuStationRow"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* ignore = menu->addAction(QStringLiteral("&Ignore this station"));
        ignore->setObjectName(QStringLiteral("mnuIgnoreStation"));
        connect(ignore, &QAction::triggered, this, [this, name] { ignoreStation(name); });
        // popup returns at once; the position comes in viewport coordinates, hence the viewport's
        // mapToGlobal.
        menu->popup(grid->viewport()->mapToGlobal(at));
    });
}

void StationsOverTime::editIgnored()
{
    auto* dialog = new IgnoredStationsDialog(settings_, pipeline_.ignoredPackets(), window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const StationsSettings changed = dialog->settings();
        changed.write(store_);
        apply(changed);
    });
    dialog->open();
}

void StationsOverTime::editAlerts()
{
    readHome();
    // Read without the reporting callback, since readHome has just reported unusable values.
    const MapSettings map =
        MapSettings::read([this](const std::string& key, const std::string& fallback) {
            return store_.read(MapSettings::section, key, fallback);
        });
    auto* dialog = new AlertOptionsDialog(settings_, map.hasHome, window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const StationsSettings changed = dialog->settings();
        changed.write(store_);
        apply(changed);
    });
    dialog->open();
}

frmAlerts* StationsOverTime::alertsWindow() const
{
    return alertsWindow_;
}

frmAlerts* StationsOverTime::ensureAlertsWindow()
{
    if (!alertsWindow_) {
        alertsWindow_ = new frmAlerts(
            [this](double utc) {
                // The bias is in minutes and utc in days of 1440 minutes: a bias of 300 takes off
                // 0.2083 day, or five hours.
                return QString::fromStdString(locale_.generalDate(utc - timeZoneBias_ / 1440.0));
            },
            window_);
        // The callback is checked at each choice; while none is installed, choosing a station does
        // nothing here.
        connect(alertsWindow_, &frmAlerts::stationChosen, this, [this](const std::string& name) {
            if (showOnMap)
                showOnMap(name);
        });
        for (const StationAlert& alert : alerts_->alerts())
            alertsWindow_->add(alert);
    }
    return alertsWindow_;
}

void StationsOverTime::showAlertsWindow()
{
    frmAlerts* window = ensureAlertsWindow();
    // show does not bring forward a window that is already visible, so raise and activateWindow
    // follow.
    window->show();
    window->raise();
    window->activateWindow();
}
