#pragma once
// The part of the picture that differs between two layouts of the same view: the changed
// stations where they were and are, and every trail, symbol or label that one of them pushed
// out, let in or moved. Repainting only that keeps a batch of a few stations cheap.

#include "map/LabelPlacement.h"
#include "map/MapLayout.h"

#include <vector>

// Whole-pixel rectangles, each with two pixels to spare for antialiased edges; they may
// overlap. `changed` are stations whose parts are repainted even where they look the same
// (their symbol picture or label text may have changed).
std::vector<ScreenRect> layoutDifference(const MapLayout& before, const MapLayout& after,
                                         const std::vector<int>& changed);
