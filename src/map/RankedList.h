#pragma once
// Values kept in order in blocks of a few hundred, so that inserting or removing one moves
// only the values of its block, and a value's rank (its row) is found by counting whole blocks:
// a list of 30,000 rows changes row by row at nearly the cost of a list of 1,000.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <typename T, typename Less>
class RankedList {
public:
    explicit RankedList(Less less) : less_(std::move(less)) { }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const T& at(std::size_t rank) const
    {
        for (const std::vector<T>& block : blocks_) {
            if (rank < block.size())
                return block[rank];
            rank -= block.size();
        }
        return blocks_.back().back();  // not reached for a rank below size()
    }

    // The number of values that come before `value`: where it is, or where it would go.
    std::size_t rankOf(const T& value) const
    {
        std::size_t rank = 0;
        for (const std::vector<T>& block : blocks_) {
            if (less_(block.back(), value)) {
                rank += block.size();
                continue;
            }
            return rank + std::size_t(std::lower_bound(block.begin(), block.end(), value, less_) -
                                      block.begin());
        }
        return rank;
    }

    // Returns the rank it took.
    std::size_t insert(T value)
    {
        std::size_t rank = 0;
        std::size_t b = 0;
        while (b + 1 < blocks_.size() && less_(blocks_[b].back(), value)) {
            rank += blocks_[b].size();
            ++b;
        }
        if (blocks_.empty())
            blocks_.emplace_back();
        std::vector<T>& block = blocks_[b];
        const auto at = std::lower_bound(block.begin(), block.end(), value, less_);
        rank += std::size_t(at - block.begin());
        block.insert(at, std::move(value));
        ++size_;
        if (block.size() > 2 * blockSize) {
            std::vector<T> upper(std::make_move_iterator(block.begin() + blockSize),
                                 std::make_move_iterator(block.end()));
            block.resize(blockSize);
            blocks_.insert(blocks_.begin() + std::ptrdiff_t(b) + 1, std::move(upper));
        }
        return rank;
    }

    void eraseAt(std::size_t rank)
    {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            std::vector<T>& block = blocks_[b];
            if (rank >= block.size()) {
                rank -= block.size();
                continue;
            }
            block.erase(block.begin() + std::ptrdiff_t(rank));
            --size_;
            if (block.empty())
                blocks_.erase(blocks_.begin() + std::ptrdiff_t(b));
            return;
        }
    }

    // Takes values already in order.
    void assign(std::vector<T> sorted)
    {
        blocks_.clear();
        size_ = sorted.size();
        for (std::size_t start = 0; start < sorted.size(); start += blockSize) {
            const std::size_t end = std::min(sorted.size(), start + blockSize);
            blocks_.emplace_back(std::make_move_iterator(sorted.begin() + std::ptrdiff_t(start)),
                                 std::make_move_iterator(sorted.begin() + std::ptrdiff_t(end)));
        }
    }

private:
    static constexpr std::size_t blockSize = 256;
    Less less_;
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};
