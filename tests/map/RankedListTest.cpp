/*
 * Applies the same random inserts and erases to a RankedList and to a sorted std::vector, and
 * requires both to agree on size, order and ranks. The vector is the model: std::lower_bound on it
 * gives the rank expected from each insert and lookup.
 */
#include "map/RankedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Enough values for many blocks to split and empty again, against a sorted vector.
TEST(RankedListTest, KeepsTheOrderAndTheRanksOfASortedVector)
{
    const auto less = [](int a, int b) { return a < b; };
    RankedList<int, decltype(less)> list(less);
    std::vector<int> reference;
    // The fixed seed repeats the same sequence of steps on every run.
    std::mt19937 random(3);
    const auto check = [&] {
        ASSERT_EQ(list.size(), reference.size());
        // Samples every 97th rank to keep the check cheap; the last rank, which the stride usually
        // skips, is compared separately.
        for (std::size_t i = 0; i < reference.size(); i += 97)
            ASSERT_EQ(list.at(i), reference[i]) << "rank " << i;
        if (!reference.empty()) {
            ASSERT_EQ(list.at(reference.size() - 1), reference.back());
        }
    };
    for (int step = 0; step < 6000; ++step) {
        // Inserts win at first, erases later: the list grows past many blocks and shrinks.
        const bool grow = random() % 100 < (step < 3000 ? 80 : 25);
        if (grow || reference.empty()) {
            const int value = int(random() % 2000);
            const std::size_t rank = list.insert(value);
            // Duplicates are frequent, and a new value goes before its equals: 5 put into {3, 5,
            // 5, 8} gets rank 1.
            const auto at = std::lower_bound(reference.begin(), reference.end(), value);
            ASSERT_EQ(rank, std::size_t(at - reference.begin()));
            reference.insert(at, value);
        } else {
            const std::size_t rank = random() % reference.size();
            // With duplicates, rankOf gives the first equal element, which can lie before the rank
            // drawn.
            ASSERT_EQ(
                list.rankOf(reference[rank]),
                std::size_t(std::lower_bound(reference.begin(), reference.end(), reference[rank]) -
                            reference.begin()));
            list.eraseAt(rank);
            reference.erase(reference.begin() + std::ptrdiff_t(rank));
        }
        if (step % 250 == 0)
            check();
    }
    check();
    // Values lie in 0 to 1999, so these probes fall before the first and past the last.
    EXPECT_EQ(list.rankOf(-1), 0u);
    EXPECT_EQ(list.rankOf(5000), reference.size());

    list.assign(std::vector<int>(reference));
    check();
}

}  // namespace
