#pragma once

#include "app/map/SymbolAtlas.h"
#include "map/LabelPlacement.h"
#include "map/MapViewport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPoint>
#include <QRectF>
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
// changes are collected and repainted in batches, only where they were and are when few
// changed.
class MapCanvas final : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultBatchMs = 250;

    MapCanvas(MapStations& stations, const Clock& clock, std::shared_ptr<const BaseMap> baseMap,
              const SymbolSet* symbols, QWidget* parent = nullptr);
    ~MapCanvas() override;

    MapViewport& viewport() { return view_; }
    const MapViewport& viewport() const { return view_; }
    // Call after changing the viewport from outside.
    void viewChanged();

    // Null: the generic drawings. The set must outlive the canvas.
    void setSymbolSet(const SymbolSet* symbols);
    // Empty when the offline map was read in full.
    const std::string& baseMapProblem() const;

    // Optional; the canvas asks it for the visible tiles and draws those that arrived.
    void setTileFetcher(TileFetcher* fetcher);
    void setTrailsShown(bool shown);
    bool trailsShown() const { return trailsShown_; }
    void setBatchInterval(int ms) { batch_.setInterval(ms); }

    void fitAllStations();
    void centreOn(int station);
    // The station kept in view as it moves; -1 for none.
    void setFollowed(int station);
    int followed() const { return followed_; }
    void setSelected(int station);

    // The next paint that finds the offline map not yet drawn for its view leaves it out and
    // has it drawn in a later turn of the event loop: a window being shown appears at once,
    // beside the others that show at the same moment, and its offline map follows.
    void drawBaseAfterNextPaint();
    bool baseDrawn() const { return baseValid_ && !basePending_; }

    // Takes the collected station changes now instead of at the next batch.
    void flushChanges();

    // The station drawn nearest to `point` within a symbol's reach; -1 when none.
    int stationAt(QPointF point) const;
    QPointF screenPosition(int station) const;
    // Where the last paint drew labels, and whether tiles were shown.
    const std::vector<ScreenRect>& drawnLabels() const { return placer_.placed(); }
    int drawnStations() const { return drawnStations_; }
    // How many labels are kept ready to draw: those of the last paint.
    std::size_t preparedLabels() const { return labels_.size() + previousLabels_.size(); }
    bool tilesShown() const { return tilesShown_; }

    // Paints the whole canvas into `painter` (the widget's paint event and the benchmark).
    void paintMap(QPainter& painter, const QRect& area);

signals:
    void stationClicked(int station);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void scheduleBatch();
    void renderBase();
    void paintStations(QPainter& painter, const QRect& area);
    void paintOverlays(QPainter& painter);
    QRectF stationBox(webMercator::UnitPoint point, int station) const;
    double labelWidth(int station);
    const QStaticText& label(int station);

    MapStations& stations_;
    const Clock& clock_;
    std::shared_ptr<const BaseMap> baseMap_;
    SymbolAtlas atlas_;
    TileFetcher* tiles_ = nullptr;
    MapViewport view_;
    QImage base_;
    bool baseValid_ = false;
    bool baseAfterPaint_ = false;
    bool basePending_ = false;  // drawn by a timer soon; until then paints leave it out
    bool tilesShown_ = false;
    bool trailsShown_ = true;
    int followed_ = -1;
    int selected_ = -1;
    QTimer batch_;
    LabelPlacer placer_;
    QFont labelFont_;
    QFontMetricsF labelMetrics_{labelFont_};
    std::vector<std::string> labelNames_;
    std::vector<QString> labelTexts_;
    // Laid-out labels by station, for the stations the last paint labelled (while painting,
    // also the paint before): a label is laid out once while it stays in view, and the cache
    // never outgrows a view however many stations were ever shown.
    std::unordered_map<int, QStaticText> labels_;
    std::unordered_map<int, QStaticText> previousLabels_;
    std::vector<float> labelWidths_;
    std::vector<int> visible_;
    // A station found in the view, as the passes of a paint need it.
    struct InView {
        double key;  // lower is more important
        int station;
        double x;
        double y;
        bool moving;
        bool faded;
    };
    static constexpr std::size_t noStation = std::size_t(-1);
    std::vector<InView> inView_;
    std::vector<std::size_t> movingInView_;  // positions in inView_
    std::vector<std::size_t> patchHolder_;   // per screen patch, a position in inView_
    std::vector<std::size_t> drawnSymbols_;  // positions in inView_
    std::vector<std::size_t> labelOrder_;    // positions in inView_
    struct SymbolToDraw {
        QPointF topLeft;
        QRect cell;
        bool faded;
    };
    std::vector<SymbolToDraw> symbolsToDraw_;
    int drawnStations_ = 0;
    QPoint pressedAt_;
    QPoint lastDragAt_;
    bool dragging_ = false;
    int wheelAngle_ = 0;
};
