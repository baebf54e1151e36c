#include "map/SpatialIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// Points per occupied cell up to which a pass over all points is cheaper than a walk over the
// occupied cells.
constexpr std::size_t spreadThin = 4;

}  // namespace

SpatialIndex::SpatialIndex(int cellsPerSide) : cellsPerSide_(std::clamp(cellsPerSide, 1, 1 << 15))
{ }

int SpatialIndex::column(double x) const
{
    if (!(x > 0))
        return 0;
    return std::min(cellsPerSide_ - 1, static_cast<int>(x * cellsPerSide_));
}

std::uint32_t SpatialIndex::cellOf(webMercator::UnitPoint point) const
{
    return static_cast<std::uint32_t>(column(point.y)) * static_cast<std::uint32_t>(cellsPerSide_) +
           static_cast<std::uint32_t>(column(point.x));
}

void SpatialIndex::place(int id, webMercator::UnitPoint point)
{
    if (id < 0)
        return;
    if (static_cast<std::size_t>(id) >= entries_.size())
        entries_.resize(static_cast<std::size_t>(id) + 1);
    Entry& entry = entries_[static_cast<std::size_t>(id)];
    const std::uint32_t cell = cellOf(point);
    if (entry.present && entry.cell == cell) {
        entry.point = point;
        return;
    }
    if (entry.present)
        remove(id);
    std::vector<int>& members = cells_[cell];
    entry.present = true;
    entry.cell = cell;
    entry.slot = static_cast<std::uint32_t>(members.size());
    entry.point = point;
    members.push_back(id);
    ++size_;
}

void SpatialIndex::assign(const std::vector<webMercator::UnitPoint>& points)
{
    // By cell, then id: every cell's members made at once, in one allocation.
    std::vector<std::pair<std::uint32_t, int>> byCell;
    byCell.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        byCell.emplace_back(cellOf(points[i]), static_cast<int>(i));
    std::sort(byCell.begin(), byCell.end());

    // The cells' nodes and member lists are used again for the new cells: no allocation for
    // as many cells as there were.
    std::vector<decltype(cells_)::node_type> spare;
    spare.reserve(cells_.size());
    while (!cells_.empty())
        spare.push_back(cells_.extract(cells_.begin()));
    entries_.assign(points.size(), Entry{});
    size_ = points.size();
    std::size_t runs = 0;
    for (std::size_t i = 0; i < byCell.size(); ++i)
        runs += i == 0 || byCell[i].first != byCell[i - 1].first;
    cells_.reserve(runs);
    for (std::size_t begin = 0; begin < byCell.size();) {
        const std::uint32_t cell = byCell[begin].first;
        std::size_t end = begin;
        while (end < byCell.size() && byCell[end].first == cell)
            ++end;
        std::vector<int>* members = nullptr;
        if (spare.empty()) {
            members = &cells_[cell];
        } else {
            auto node = std::move(spare.back());
            spare.pop_back();
            node.key() = cell;
            node.mapped().clear();
            // A list taken over from a crowded cell gives back the room this one does not need,
            // so the lists' room does not ratchet up to the largest cell's over rebuilds.
            if (node.mapped().capacity() > 2 * (end - begin))
                node.mapped().shrink_to_fit();
            members = &cells_.insert(std::move(node)).position->second;
        }
        members->reserve(end - begin);
        for (std::size_t k = begin; k < end; ++k) {
            const int id = byCell[k].second;
            entries_[static_cast<std::size_t>(id)] = {true, cell,
                                                      static_cast<std::uint32_t>(k - begin),
                                                      points[static_cast<std::size_t>(id)]};
            members->push_back(id);
        }
        begin = end;
    }
}

void SpatialIndex::remove(int id)
{
    if (!contains(id))
        return;
    Entry& entry = entries_[static_cast<std::size_t>(id)];
    const auto found = cells_.find(entry.cell);
    std::vector<int>& members = found->second;
    const int last = members.back();
    members[entry.slot] = last;
    entries_[static_cast<std::size_t>(last)].slot = entry.slot;
    members.pop_back();
    if (members.empty())
        cells_.erase(found);
    entry.present = false;
    --size_;
}

bool SpatialIndex::contains(int id) const
{
    return id >= 0 && static_cast<std::size_t>(id) < entries_.size() &&
           entries_[static_cast<std::size_t>(id)].present;
}

void SpatialIndex::query(const webMercator::UnitRect& rect, std::vector<int>& ids) const
{
    if (rect.right < rect.left)
        return;
    if (rect.right - rect.left >= 1) {
        queryInside({0, rect.top, 1, rect.bottom}, ids);
        return;
    }
    // Beside the seam: the part beyond it is the other end of the world. A point exactly on
    // the seam (x 0) is found by one part only.
    const double shift = std::floor(rect.left);
    const webMercator::UnitRect near{rect.left - shift, rect.top, rect.right - shift, rect.bottom};
    if (near.right <= 1) {
        queryInside(near, ids);
        return;
    }
    queryInside({near.left, near.top, 1, near.bottom}, ids);
    queryInside({0, near.top, std::nextafter(near.right - 1, 0.0), near.bottom}, ids);
}

void SpatialIndex::queryInside(const webMercator::UnitRect& rect, std::vector<int>& ids) const
{
    if (size_ == 0 || rect.right < rect.left || rect.bottom < rect.top)
        return;
    const int left = column(rect.left);
    const int right = column(rect.right);
    const int top = column(rect.top);
    const int bottom = column(rect.bottom);
    const auto take = [&](const std::vector<int>& members) {
        for (int id : members)
            if (rect.contains(entries_[static_cast<std::size_t>(id)].point))
                ids.push_back(id);
    };
    const double covered = double(right - left + 1) * double(bottom - top + 1);
    // A wide view over few occupied cells: walking the occupied cells is cheaper.
    if (covered > double(cells_.size())) {
        // When the points are spread thin, most occupied cells hold one or two: one pass over
        // the points in id order touches memory in sequence and costs less than that walk,
        // which jumps from cell to cell and from member to member.
        if (entries_.size() <= spreadThin * cells_.size()) {
            for (std::size_t id = 0; id < entries_.size(); ++id)
                if (entries_[id].present && rect.contains(entries_[id].point))
                    ids.push_back(static_cast<int>(id));
            return;
        }
        for (const auto& [cell, members] : cells_) {
            const int row = static_cast<int>(cell / static_cast<std::uint32_t>(cellsPerSide_));
            const int col = static_cast<int>(cell % static_cast<std::uint32_t>(cellsPerSide_));
            if (row >= top && row <= bottom && col >= left && col <= right)
                take(members);
        }
        return;
    }
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            const auto found = cells_.find(static_cast<std::uint32_t>(row * cellsPerSide_ + col));
            if (found != cells_.end())
                take(found->second);
        }
}
