/*
 * Boxes are taken greedily on a grid: place() turns away a box that is empty, not finite or in the
 * way of a taken one, and otherwise stores it and enters its index in the buckets it touches. The
 * test and the entry both walk forEachBucket, so two boxes that overlap meet in at least one
 * bucket.
 */
#include "map/LabelPlacement.h"

#include <cmath>

namespace {

std::int64_t bucketKey(std::int64_t column, std::int64_t row)
{
    // Masking keeps a negative column out of the row's half: column -1 in row 0 gives 0xFFFFFFFF.
    return (row << 32) ^ (column & 0xFFFFFFFF);
}

}  // namespace

LabelPlacer::LabelPlacer(double bucketSize) : bucketSize_(bucketSize > 1 ? bucketSize : 1)
{ }

void LabelPlacer::clear()
{
    placed_.clear();
    buckets_.clear();
}

template <typename Visit>
bool LabelPlacer::forEachBucket(const ScreenRect& box, Visit visit)
{
    const auto first = [&](double v) {
        return static_cast<std::int64_t>(std::floor(v / bucketSize_));
    };
    for (std::int64_t row = first(box.top); row <= first(box.bottom); ++row)
        for (std::int64_t column = first(box.left); column <= first(box.right); ++column)
            if (!visit(bucketKey(column, row)))
                return false;
    return true;
}

bool LabelPlacer::place(const ScreenRect& box)
{
    // The negated comparisons also catch NaN. This comes first because the edges bound the bucket
    // loops.
    if (!(box.right > box.left) || !(box.bottom > box.top) || !std::isfinite(box.left) ||
        !std::isfinite(box.top) || !std::isfinite(box.right) || !std::isfinite(box.bottom))
        return false;
    const bool free = forEachBucket(box, [&](std::int64_t key) {
        const auto found = buckets_.find(key);
        if (found == buckets_.end())
            return true;
        for (int index : found->second)
            if (placed_[std::size_t(index)].overlaps(box))
                return false;
        return true;
    });
    if (!free)
        return false;
    const int index = static_cast<int>(placed_.size());
    placed_.push_back(box);
    forEachBucket(box, [&](std::int64_t key) {
        buckets_[key].push_back(index);
        return true;
    });
    return true;
}
