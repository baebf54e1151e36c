#pragma once
// Points by id in a grid over the projection's unit square, so that finding what lies in a
// view costs in proportion to the cells it covers and the points found, not to all points.
// Only cells that hold points exist.

#include "map/WebMercator.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class SpatialIndex {
public:
    // 1024 cells a side: a cell is about 40 km wide at the equator.
    explicit SpatialIndex(int cellsPerSide = 1024);

    // Inserts the id, or moves it when it is already there. Ids are small non-negative numbers.
    void place(int id, webMercator::UnitPoint point);
    void remove(int id);
    // Holds exactly these points, the id of each its place in the list: all at once, as a
    // rebuild after many moves wants it.
    void assign(const std::vector<webMercator::UnitPoint>& points);
    bool contains(int id) const;
    std::size_t size() const { return size_; }

    // Appends the ids whose point lies within `rect`, edges included, in no fixed order. The
    // rect may reach round the seam at 180 degrees (left below 0 or right above 1).
    void query(const webMercator::UnitRect& rect, std::vector<int>& ids) const;

private:
    void queryInside(const webMercator::UnitRect& rect, std::vector<int>& ids) const;

    struct Entry {
        bool present = false;
        std::uint32_t cell = 0;
        std::uint32_t slot = 0;
        webMercator::UnitPoint point;
    };

    std::uint32_t cellOf(webMercator::UnitPoint point) const;
    int column(double x) const;

    int cellsPerSide_;
    std::size_t size_ = 0;
    std::vector<Entry> entries_;
    std::unordered_map<std::uint32_t, std::vector<int>> cells_;
};
