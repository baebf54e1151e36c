#pragma once

#include <cstdint>
#include <deque>

// The rate of a counter that only grows (lines received, say) over a sliding window: the
// counter is sampled now and then with the time of the sample, and the rate is what it grew
// by during the last `windowSeconds`, divided by the window. Before a whole window has
// passed, the growth since the first sample counts, still divided by the whole window.
class CounterRate {
public:
    explicit CounterRate(double windowSeconds = 10) : windowSeconds_(windowSeconds) { }

    // `seconds` from any fixed start, not falling; `total` the counter's value then.
    void sample(double seconds, std::uint64_t total);
    // Per second over the window ending at the last sample; 0 before two samples.
    double perSecond() const;

private:
    struct Sample {
        double seconds;
        std::uint64_t total;
    };
    double windowSeconds_;
    // The newest sample at or before the window's start, then those inside it.
    std::deque<Sample> samples_;
};
