#pragma once

#include "intake/StationRecord.h"
#include "map/MapSettings.h"
#include "map/StationChangeBacklog.h"

#include <QLabel>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>

class BaseMap;
class Clock;
class MapCanvas;
class MapStations;
class QAction;
class QMenu;
class QSplitter;
class StationListPane;
class QToolBar;
class SettingsStore;
class StationTable;
class SymbolSet;
class TileFetcher;

// Where the map window finds its data; tests point these elsewhere.
struct MapWindowOptions {
    std::string baseMapFolder;  // Debian's Natural Earth folder when empty
    std::string symbolFile;     // Xastir's symbols.dat when empty; "-" for the generic symbols
    QString tileCacheFolder;    // the user's cache folder when empty
    int batchMs = 250;          // how often station changes are repainted at most
    int ageMs = 15000;          // how often silent stations are looked for
    int tileRetryMs = 60000;    // the first back-off after a tile failed
    QSize largest;              // the window opens no larger; its screen's free area when empty
};

// The live map window: stations of the station table on an offline world map, with online
// tiles over it where they can be had. Its view and switches live in the settings' [map].
class frmMap final : public QWidget {
    Q_OBJECT
public:
    frmMap(const StationTable& table, MapStations& stations, const Clock& clock,
           SettingsStore& settings, const MapWindowOptions& options, QWidget* parent = nullptr);
    ~frmMap() override;

    MapCanvas* const canvas;
    QLabel* const statusLine;
    QAction* const fitAllAction;
    QAction* const onlineTilesAction;
    QAction* const trailsAction;
    QAction* const listAction;  // the stations list shown beside the map
    // In the map's context menu: the point under the pointer becomes the home point in [map].
    QAction* const setHomeAction;
    TileFetcher* tileFetcher() const { return tiles_; }
    StationListPane* stationList() const { return list_; }
    // What the stations list hears of the stations' changes: the owner subscribes it to the
    // batches of changes (and unsubscribes it before the window goes). The list takes what
    // gathered as the map repaints.
    StationSubscriber& stationListFeed() { return listBacklog_; }

    // Every text the status line showed, oldest first.
    const QStringList& statusHistory() const { return statusHistory_; }
    // The popup of the station last clicked; null before the first click.
    QLabel* stationPopup() const { return popup_; }

    // Centres on the station of that name and marks it; false when it is not on the map.
    bool showStation(const std::string& name);
    // Keeps the station whose Track box is checked in view.
    void refreshFollowed();
    // Writes the view and switches into [map]; `open` says whether the window was open.
    void saveSettings(bool open);
    // The home point as [map] holds it.
    const MapSettings& settings() const { return mapSettings_; }
    // "Set home here" for that point of the canvas.
    void setHomeAt(QPoint canvasPoint);
    // The program ends: remember the window as open if it is, and close without forgetting that.
    void closeForExit();

signals:
    // The user clicked the station of that name on the map.
    void stationChosen(const std::string& name);
    // The user chose "Ignore this station" in the station's context menu.
    void ignoreStationRequested(const std::string& name);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showStatus(const QString& text);
    void stationClicked(int station);
    void setOnlineTiles(bool online);
    // Keeps the popup beside its station as the view changes; hides it when the station left
    // the view.
    void placePopup();
    void hidePopup();
    void homeChanged();
    void refreshList();

    const StationTable& table_;
    MapStations& stations_;
    SettingsStore& settings_;
    MapSettings mapSettings_;
    std::shared_ptr<const BaseMap> baseMap_;
    std::unique_ptr<SymbolSet> symbols_;
    TileFetcher* tiles_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    StationListPane* list_ = nullptr;
    StationChangeBacklog listBacklog_;
    QSplitter* splitter_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QPoint contextAt_;
    // The station under the pointer when the context menu opened; empty when none.
    std::string contextStation_;
    // A child of the canvas, so it moves, hides and stacks with the map window.
    QLabel* popup_ = nullptr;
    // The station the popup belongs to, by id: indices change when the map is rebuilt.
    StationId popupStation_ = 0;
    QStringList statusHistory_;
    bool shownBefore_ = false;
    bool closingForExit_ = false;
};
