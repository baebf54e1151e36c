/*
 * Trims a queue of samples as each new one arrives, so the rate needs only its first and last
 * entries.
 */
#include "base/CounterRate.h"

void CounterRate::sample(double seconds, std::uint64_t total)
{
    if (!samples_.empty() && seconds < samples_.back().seconds)
        seconds = samples_.back().seconds;
    samples_.push_back({seconds, total});
    const double windowStart = seconds - windowSeconds_;
    // Looks at the second sample, so the front goes only when its successor can also serve as the
    // baseline.
    while (samples_.size() > 1 && samples_[1].seconds <= windowStart)
        samples_.pop_front();
}

double CounterRate::perSecond() const
{
    if (samples_.size() < 2 || windowSeconds_ <= 0)
        return 0;
    const std::uint64_t first = samples_.front().total;
    const std::uint64_t last = samples_.back().total;
    return last > first ? double(last - first) / windowSeconds_ : 0;
}
