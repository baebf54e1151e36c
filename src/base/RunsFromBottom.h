#pragma once
// Removing numbered items run by run: the bottom run first, so that the numbers of the runs
// above stay right while each run goes.

#include <cstddef>
#include <vector>

// Calls remove(first, last) for each run of consecutive numbers in `sorted` (ascending, no
// duplicates), the highest run first.
template <typename Remove>
void forEachRunFromBottom(const std::vector<int>& sorted, Remove&& remove)
{
    std::size_t end = sorted.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && sorted[begin - 1] == sorted[begin] - 1)
            --begin;
        remove(sorted[begin], sorted[end - 1]);
        end = begin;
    }
}
