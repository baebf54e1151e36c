#pragma once
// Labels that never overlap: each label is taken when it overlaps none taken before it and
// left out otherwise, so the order of the offers is the order of importance. Taken labels
// sit in square buckets, so a test looks only at its neighbours.

#include <cstdint>
#include <unordered_map>
#include <vector>

struct ScreenRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    // Touching edges do not overlap.
    bool overlaps(const ScreenRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

class LabelPlacer {
public:
    explicit LabelPlacer(double bucketSize = 64);

    void clear();
    // True when `box` overlaps no label taken so far; it is then taken.
    bool place(const ScreenRect& box);
    const std::vector<ScreenRect>& placed() const { return placed_; }

private:
    template <typename Visit>
    bool forEachBucket(const ScreenRect& box, Visit visit);

    double bucketSize_;
    std::vector<ScreenRect> placed_;
    std::unordered_map<std::int64_t, std::vector<int>> buckets_;
};
