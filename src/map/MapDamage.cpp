/*
 * Compares two layouts station by station and collects the rectangles to repaint. Trails, symbols
 * and labels of both layouts are first gathered under their station number, then each kind is
 * compared on its own, so a label that vanished does not repaint an unchanged symbol. The
 * selection frame belongs to no entry of that table and is compared last. The rectangles come out
 * in no particular order.
 */
#include "map/MapDamage.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Parts {
    const LaidOutTrail* trail = nullptr;
    const LaidOutSymbol* symbol = nullptr;
    const LaidOutLabel* label = nullptr;
};

bool same(const ScreenPoint& a, const ScreenPoint& b)
{
    // Exact comparison suits this use: a tiny difference only costs a repaint.
    return a.x == b.x && a.y == b.y;
}

bool same(const ScreenRect& a, const ScreenRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool same(const LaidOutTrail& a, const LaidOutTrail& b)
{
    // The sizes must agree before the loop, which indexes both lines with one counter. The box is
    // left out because the layout derives it from the line.
    if (a.faded != b.faded || a.line.size() != b.line.size())
        return false;
    for (std::size_t i = 0; i < a.line.size(); ++i)
        if (!same(a.line[i], b.line[i]))
            return false;
    return true;
}

bool same(const LaidOutSymbol& a, const LaidOutSymbol& b)
{
    return same(a.topLeft, b.topLeft) && a.symbol == b.symbol && a.faded == b.faded;
}

bool same(const LaidOutLabel& a, const LaidOutLabel& b)
{
    // The label's text is not part of the layout, so a new text of equal width looks the same
    // here; the caller names such a station in `changed`.
    return same(a.box, b.box) && same(a.at, b.at) && a.faded == b.faded;
}

ScreenRect symbolBox(const LaidOutSymbol& s)
{
    // topLeft is the corner, not the middle, so the square extends 20 pixels right and down from
    // it.
    constexpr double size = 2 * MapLayoutOptions::symbolHalf;
    return {s.topLeft.x, s.topLeft.y, s.topLeft.x + size, s.topLeft.y + size};
}

// Both parts where they differ or are forced; a part present on one side only differs.
template <typename Part, typename Box>
void addIfDifferent(const Part* was, const Part* is, bool force, Box box,
                    std::vector<ScreenRect>& dirty)
{
    // With a part missing on one or both sides the pointers themselves are compared: two nulls
    // count as unchanged, one null as different. When forced, two nulls still add nothing, as each
    // side is tested again below.
    const bool unchanged = was && is ? same(*was, *is) : was == is;
    if (unchanged && !force)
        return;
    const auto add = [&dirty](const ScreenRect& r) {
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        // Rounding outwards comes before the margin: a box from 10.4 to 20.2 becomes 8 to 23.
        dirty.push_back({std::floor(r.left) - 2, std::floor(r.top) - 2, std::ceil(r.right) + 2,
                         std::ceil(r.bottom) + 2});
    };
    if (was)
        add(box(*was));
    if (is)
        add(box(*is));
}

}  // namespace

std::vector<ScreenRect> layoutDifference(const MapLayout& before, const MapLayout& after,
                                         const std::vector<int>& changed)
{
    // For each station, what it had before and what it has after. The pointers lead into the two
    // layouts, which stay untouched during the call. A station in neither layout gets no entry, so
    // naming it in `changed` has no effect.
    std::unordered_map<int, std::pair<Parts, Parts>> parts;
    for (const LaidOutTrail& t : before.trails)
        parts[t.station].first.trail = &t;
    for (const LaidOutSymbol& s : before.symbols)
        parts[s.station].first.symbol = &s;
    for (const LaidOutLabel& l : before.labels)
        parts[l.station].first.label = &l;
    for (const LaidOutTrail& t : after.trails)
        parts[t.station].second.trail = &t;
    for (const LaidOutSymbol& s : after.symbols)
        parts[s.station].second.symbol = &s;
    for (const LaidOutLabel& l : after.labels)
        parts[l.station].second.label = &l;

    std::vector<ScreenRect> dirty;
    const std::unordered_set<int> forced(changed.begin(), changed.end());
    for (const auto& [station, both] : parts) {
        const bool force = forced.count(station) > 0;
        addIfDifferent(
            both.first.trail, both.second.trail, force, [](const LaidOutTrail& t) { return t.box; },
            dirty);
        addIfDifferent(both.first.symbol, both.second.symbol, force, symbolBox, dirty);
        addIfDifferent(
            both.first.label, both.second.label, force, [](const LaidOutLabel& l) { return l.box; },
            dirty);
    }
    if (before.hasSelection != after.hasSelection ||
        (before.hasSelection && !same(before.selection, after.selection))) {
        // A null side stands for no selection, so appearing or vanishing yields one rectangle and
        // moving yields two. The difference is already established, hence the forced call.
        const ScreenRect* was = before.hasSelection ? &before.selection : nullptr;
        const ScreenRect* is = after.hasSelection ? &after.selection : nullptr;
        addIfDifferent(
            was, is, true, [](const ScreenRect& r) { return r; }, dirty);
    }
    return dirty;
}
