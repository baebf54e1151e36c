#include "app/main/MapProgramLink.h"

#include "base/SettingsStore.h"
#include "intake/StationTable.h"
#include "ozi/OziUpload.h"
#include "ozi/bridge/BridgeResults.h"

#ifndef Q_OS_WIN
#include "ozi/bridge/BridgeSettings.h"
#endif

#include <QTimer>

MapProgramLink::MapProgramLink(StationTable& table, std::unique_ptr<OziApi> api, QObject* parent)
    : QObject(parent),
      table_(table),
      api_(std::move(api)),
      check_(*api_),
      grid_(table_, *api_, check_, [this](std::int32_t row) { OziUpload(row); })
{
    // The bridge answers a start of the moving map with its port number negated when another
    // program holds that port; the user sees it once for each start, not at every upload.
    grid_.movingMapStarted = [this](int result) {
        if (result < -1 && result >= -65535)
            emit statusMessage(
                QStringLiteral("Map: the moving-map port %1 is in use by another program")
                    .arg(-result));
    };
    // The map helper of a 64-bit Windows build can end at any call; the user learns why.
    api_->whenLinkLost([this](const std::string& reason) {
        emit statusMessage(QStringLiteral("Map: the link to OziExplorer is lost: %1")
                               .arg(QString::fromStdString(reason)));
    });
}

void MapProgramLink::mnuOzi_Click()
{
    if (check_.mnuOzi_Click())
        QTimer::singleShot(0, this, &MapProgramLink::step);
}

void MapProgramLink::step()
{
    if (check_.advance())
        QTimer::singleShot(0, this, &MapProgramLink::step);
}

void MapProgramLink::OziUpload(std::int32_t row)
{
    const std::string comment = commentOf && row >= 1 && row <= table_.rowCount()
                                    ? commentOf(table_.cell(row, StationColumn::Name))
                                    : std::string();
    if (OziPlotStation(table_, *api_, check_.OziExplorerRunning(), row, comment) ==
        movingMapClientsFull)
        emit statusMessage(QStringLiteral("Map: a moving-map client was turned away; at most "
                                          "16 programs can read the moving map at once"));
    if (!check_.OziExplorerRunning() || row < 1 || row > table_.rowCount())
        return;
    // The map library's only way to report a waypoint it could not publish is a negative
    // number; the ID cell keeps it as returned.
    const std::string& id = table_.cell(row, StationColumn::OziExplorerId);
    if (!id.empty() && id.front() == '-') {
        uploadFailing_ = true;
        emit statusMessage(
            QStringLiteral(
                "Map: the waypoint of %1 could not be published (the map library returned %2)")
                .arg(QString::fromStdString(table_.cell(row, StationColumn::Name)),
                     QString::fromStdString(id)));
    } else if (uploadFailing_) {
        uploadFailing_ = false;
        emit statusMessage(QStringLiteral("Map: waypoints are published again"));
    }
}

void MapProgramLink::deleteWaypoint(const std::string& name)
{
    if (check_.OziExplorerRunning())
        api_->oziDeleteWpByName(name);
}

void MapProgramLink::reportUnusableBridgeSettings(const SettingsStore& store)
{
#ifndef Q_OS_WIN
    // The same reading as the bridge's own, over the values the store holds.
    std::string text = "[bridge]\n";
    for (const char* key : {"port", "publish_interval_ms"})
        if (const std::string value = store.read("bridge", key, ""); !value.empty())
            text += std::string(key) + "=" + value + "\n";
    std::vector<UnusableBridgeSetting> unusable;
    parseBridgeSettings(text, std::string(), &unusable);
    for (const UnusableBridgeSetting& setting : unusable)
        store.reportUnusable("bridge", setting.key, setting.stored, setting.usedInstead);
#else
    // Windows loads the map program's own library, which reads no [bridge] section.
    (void)store;
#endif
}
