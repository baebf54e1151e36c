/*
 * A heard station passes through the rules here, and a verdict is stored, shown to the user and
 * then signalled, in that order. Settings decide which rules run and whether replayed lines count.
 * The tray icon and the sound are created at the first alert that needs them and then reused.
 */
#include "app/stations/StationAlertCenter.h"

#include "base/Clock.h"

#include <QApplication>
#include <QIcon>
#include <QSoundEffect>
#include <QSystemTrayIcon>
#include <QUrl>

StationAlertCenter::StationAlertCenter(const Clock& clock, QObject* parent)
    : QObject(parent),
      clock_(clock)
{ }

StationAlertCenter::~StationAlertCenter() = default;

void StationAlertCenter::applySettings(const StationsSettings& settings)
{
    rules_.configure(settings);
    duringReplay_ = settings.alertsDuringReplay;
}

void StationAlertCenter::stationHeard(const StationHeard& heard)
{
    if (!rules_.anyRule())
        return;
    // An unset `replaying` counts as live reception; it is tested first because calling an empty
    // std::function throws.
    if (!duringReplay_ && replaying && replaying())
        return;
    std::optional<StationAlert> alert = rules_.consider(heard, clock_.nowUtc());
    if (!alert)
        return;
    alerts_.push_back(*alert);
    notify(*alert);
    // The signal carries a reference into `alerts_`, which a later push_back may move, so a
    // directly connected slot must copy what it keeps.
    emit alertRaised(alerts_.back());
}

void StationAlertCenter::notify(const StationAlert& alert)
{
    // Station names come from the air: plain text in both places.
    const QString title = QStringLiteral("Vistrel: %1").arg(QString::fromStdString(alert.name));
    const QString reason = QString::fromStdString(alert.reason);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!tray_) {
            tray_ = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/vistrel.svg")), this);
            tray_->setToolTip(QStringLiteral("Vistrel"));
            tray_->show();
        }
        // The 8000 is in milliseconds, and a hint to the desktop.
        tray_->showMessage(title, reason, QSystemTrayIcon::Information, 8000);
    } else {
        emit statusMessage(
            QStringLiteral("Alert: %1: %2").arg(QString::fromStdString(alert.name), reason));
    }
    if (soundEnabled_) {
        if (!sound_) {
            sound_ = new QSoundEffect(this);
            sound_->setSource(QUrl(QStringLiteral("qrc:/sounds/alert.wav")));
            sound_->setVolume(0.8f);
        }
        sound_->play();
    }
}
