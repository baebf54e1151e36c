#pragma once

#include "app/map/SymbolAtlas.h"
#include "intake/StationRecord.h"
#include "map/LabelPlacement.h"
#include "map/MapLayout.h"
#include "map/MapViewport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QRegion>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class BaseMap;
class Clock;
class MapStations;
class SymbolSet;
class TileFetcher;

// The live map's drawing area: the offline base map (and tiles over it where they arrived),
// then trails, station symbols and labels. The base map is drawn once per view and kept;
// stations are found through the spatial index, so a repaint costs what is visible. Station
// changes are collected and repainted in batches: when few changed, only where the picture
// differs (the changed stations, and the labels and symbols they pushed out or let in).
class MapCanvas final : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultBatchMs = 250;
    // How often, while shown, the canvas looks for stations that fell silent (well within the
    // minute in which they are to fade).
    static constexpr int defaultAgeMs = 15000;

    MapCanvas(MapStations& stations, const Clock& clock, std::shared_ptr<const BaseMap> baseMap,
              const SymbolSet* symbols, QWidget* parent = nullptr);
    ~MapCanvas() override;

    MapViewport& viewport() { return view_; }
    const MapViewport& viewport() const { return view_; }
    // Call after changing the viewport from outside.
    void viewChanged();

    // Null: the generic drawings. The set must outlive the canvas.
    void setSymbolSet(const SymbolSet* symbols);
    // The picture the map draws for `symbol`.
    QPixmap symbolPicture(const StationSymbol& symbol);
    // Empty when the offline map was read in full.
    const std::string& baseMapProblem() const;

    // Optional; the canvas asks it for the visible tiles and draws those that arrived.
    void setTileFetcher(TileFetcher* fetcher);
    void setTrailsShown(bool shown);
    bool trailsShown() const { return trailsShown_; }
    void setBatchInterval(int ms) { batch_.setInterval(ms); }
    void setAgeInterval(int ms) { age_.setInterval(ms); }

    // Fits the view to every station and keeps it fitted as stations arrive, until the user
    // moves the view.
    void fitAllStations();
    bool followsFit() const { return followsFit_; }
    // A view the user has not moved yet that shows none of the stations is fitted to them
    // when stations arrive (the window opened on a stored view elsewhere).
    void fitWhileViewHoldsNoStation() { fitWhileEmpty_ = true; }
    // True when some station lies in the view.
    bool anyStationInView() const;
    void centreOn(int station);
    // The station kept in view as it moves; -1 for none. The canvas holds on to the station
    // itself (its id), not to its index, so a rebuilt map never makes it follow another one;
    // a station that went away ends the follow and the selection.
    void setFollowed(int station);
    int followed() const;
    void setSelected(int station);
    int selected() const;

    // The next paint that finds the offline map not yet drawn for its view leaves it out and
    // has it drawn in a later turn of the event loop: a window being shown appears at once,
    // beside the others that show at the same moment, and its offline map follows.
    void drawBaseAfterNextPaint();
    bool baseDrawn() const { return baseCurrent() && !basePending_; }

    // Takes the collected station changes now instead of at the next batch.
    void flushChanges();
    // What was asked to be repainted since the last paint.
    const QRegion& repaintedArea() const { return repainted_; }

    // The station drawn nearest to `point` within a symbol's reach; -1 when none.
    int stationAt(QPointF point) const;
    QPointF screenPosition(int station) const;
    // Where the last paint drew labels, and whether tiles were shown.
    const std::vector<ScreenRect>& drawnLabels() const { return layoutFinder_.placedLabels(); }
    int drawnStations() const { return drawnStations_; }
    // How many labels are kept ready to draw: those of the last paint.
    std::size_t preparedLabels() const { return labels_.size() + previousLabels_.size(); }
    // How many label texts were measured since the canvas was made.
    std::size_t measuredLabels() const { return measuredLabels_; }
    bool tilesShown() const { return tilesShown_; }

    // The next paint lays the stations out anew, as after a change of many of them.
    void layOutAgain() { layoutValid_ = false; }
    // Paints the whole canvas into `painter` (the widget's paint event and the benchmark).
    void paintMap(QPainter& painter, const QRect& area);

signals:
    void stationClicked(int station);
    // The view changed (moved, zoomed, fitted, resized): what stands over it moves along.
    void viewMoved();
    // The user pressed, wheeled or typed on the map, or moved its view.
    void userActed();
    // A batch of station changes was taken (stations heard, faded, cleared).
    void stationsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleBatch();
    // Keeps the view fitted to the stations as they arrive, moving it only when it must.
    void keepFitted();
    // The user panned or zoomed: the view stays where they put it.
    void viewMovedByUser();
    void renderBase();
    // Draws the offline map, the tiles held and the graticule into `area` of the kept picture.
    void paintBaseArea(const QRect& area);
    void tileArrived(const webMercator::TileKey& key);
    // Finds what the stations' part of the picture holds (trails, symbols, labels) for the
    // view and stations as they are; paints draw it until something changes.
    void layOutStations();
    // The layout, and the offline map's picture, were made for the view as it is.
    bool layoutCurrent() const;
    bool baseCurrent() const;
    void paintStations(QPainter& painter);
    // Repaints all, or the area; what is repainted is recorded for repaintedArea().
    void repaintAll();
    void repaintArea(const QRegion& area);
    double labelWidth(int station);
    const QStaticText& label(int station);

    MapStations& stations_;
    const Clock& clock_;
    std::shared_ptr<const BaseMap> baseMap_;
    SymbolAtlas atlas_;
    // Pictures handed out by symbolPicture; far more than the symbols a map shows at once.
    static constexpr qsizetype symbolPictureLimit = 1024;
    QHash<quint32, QPixmap> symbolPictures_;
    TileFetcher* tiles_ = nullptr;
    MapViewport view_;
    QImage base_;
    MapViewport baseView_;  // the view base_ was drawn for
    bool baseDrawn_ = false;
    bool baseValid_ = false;
    bool baseAfterPaint_ = false;
    bool basePending_ = false;  // drawn by a timer soon; until then paints leave it out
    bool tilesShown_ = false;
    bool trailsShown_ = true;
    StationId followedId_ = 0;
    StationId selectedId_ = 0;
    bool followsFit_ = false;
    bool fitWhileEmpty_ = false;
    QTimer batch_;
    QTimer age_;
    QFont labelFont_;
    QFontMetricsF labelMetrics_{labelFont_};
    // A station's label text and its width, by the station's id: a station that leaves the map
    // renumbers those after it, which must not make their labels be measured again.
    struct LabelText {
        std::string name;  // the name it was made from; the case may change with a later packet
        QString text;
        float width = -1;
    };
    std::unordered_map<StationId, LabelText> labelTexts_;
    std::size_t measuredLabels_ = 0;
    // Laid-out labels by station id, for the stations the last paint labelled (while painting,
    // also the paint before): a label is laid out once while it stays in view, and the cache
    // never outgrows a view however many stations were ever shown.
    std::unordered_map<StationId, QStaticText> labels_;
    std::unordered_map<StationId, QStaticText> previousLabels_;
    MapLayoutFinder layoutFinder_;
    MapLayout layout_;
    MapLayout previousLayout_;        // kept to reuse its storage
    std::vector<QRect> symbolCells_;  // the atlas cells of layout_.symbols
    static QRegion regionOf(const std::vector<ScreenRect>& boxes);
    bool layoutValid_ = false;
    MapViewport layoutView_;  // the view the layout was made for
    QRegion repainted_;
    int drawnStations_ = 0;
    QPoint pressedAt_;
    QPoint lastDragAt_;
    bool dragging_ = false;
    int wheelAngle_ = 0;
};
