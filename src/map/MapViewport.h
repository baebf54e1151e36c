#pragma once
// What the map window shows: a centre in the projection's unit square, a whole zoom level
// (the tiles' levels) and the size of the drawing area in pixels. The world has no edge at
// 180 degrees: the centre's x wraps round, and a point is shown at its copy nearest the centre.

#include "map/WebMercator.h"

#include <vector>

struct ScreenPoint {
    double x = 0;
    double y = 0;
};

class MapViewport {
public:
    static constexpr int minZoom = 0;
    static constexpr int maxZoom = webMercator::maxZoom;

    void setSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // The centre's x is taken round the world into [0, 1); its y is held inside the world.
    void setCentre(webMercator::UnitPoint centre);
    webMercator::UnitPoint centre() const { return centre_; }
    void setZoom(int zoom);
    int zoom() const { return zoom_; }
    double worldPixels() const { return webMercator::worldPixels(zoom_); }

    // Where the copy of `point` nearest the centre lies on the screen.
    ScreenPoint toScreen(webMercator::UnitPoint point) const;
    // Where `point` lies when it is reached the short way from `from`, shown at `fromScreen`:
    // a track that crosses 180 degrees stays in one piece.
    ScreenPoint toScreenFrom(webMercator::UnitPoint point, webMercator::UnitPoint from,
                             ScreenPoint fromScreen) const;
    // The point under a screen point; its x may lie outside [0, 1] beside the seam.
    webMercator::UnitPoint toUnit(ScreenPoint point) const;
    // The view in unit coordinates; left may be below 0 and right above 1 beside the seam.
    webMercator::UnitRect visible() const;

    // The map follows the pointer: content moves by (dx, dy) pixels.
    void panBy(double dx, double dy);
    // Changes the zoom by `steps` levels, keeping the point under `anchor` where it is.
    void zoomAbout(int steps, ScreenPoint anchor);
    // A fitted view is never closer than this: a 5 km scale bar in its 120 pixels, so a single
    // station is shown with its surroundings and the next stations heard nearby.
    static constexpr double closestFitMetresPerPixel = 5000.0 / 120;

    // The largest zoom that shows `bounds` with `margin` pixels to spare, centred on them, and
    // no closer than closestFitMetresPerPixel.
    void fit(const webMercator::UnitRect& bounds, double margin);
    // True when all of `bounds` (as MapStations::bounds gives it) lies at least `margin`
    // pixels inside the view.
    bool shows(const webMercator::UnitRect& bounds, double margin) const;
    // Moves the centre by at most half a pixel, so that it lies a whole number of pixels from
    // `other`'s centre at the same zoom: a picture drawn for `other` then moves by whole
    // pixels to this view. Nothing changes at another zoom.
    void alignToPixelsOf(const MapViewport& other);
    // Centres on `point` when it lies closer than `margin` pixels to an edge or outside the
    // view; true when the view moved.
    bool keepInView(webMercator::UnitPoint point, double margin);

    // The tiles that cover the view, nearest to the centre first, each once.
    std::vector<webMercator::TileKey> visibleTiles() const;
    // Every place where a tile shows (a tile may show twice when the world is narrower than
    // the view), with the screen position of its top left corner.
    struct TilePlace {
        webMercator::TileKey key;
        ScreenPoint corner;
    };
    std::vector<TilePlace> visibleTilePlaces() const;

    // Ground metres per pixel at the view's centre.
    double metresPerPixel() const;

private:
    int width_ = 1;
    int height_ = 1;
    int zoom_ = 1;
    webMercator::UnitPoint centre_{0.5, 0.5};
};

// A scale bar: a round length (1, 2 or 5 times a power of ten metres) at most `maxPixels` long.
struct ScaleBar {
    double metres = 0;
    double pixels = 0;
    const char* unit = "m";
    double amount = 0;  // in `unit`
};
ScaleBar chooseScaleBar(double metresPerPixel, double maxPixels);

// Degrees between graticule lines at a zoom, so lines stay about 100 pixels or more apart.
double graticuleStep(int zoom);
