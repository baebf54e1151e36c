#pragma once
// How long a link waits before it tries again: 1 s after the first failure, twice as long
// after each further one, never more than a minute. A connection that delivered data
// starts the count afresh.

class ReconnectBackoff {
public:
    static constexpr int defaultFirstMs = 1000;
    static constexpr int defaultLongestMs = 60000;

    explicit ReconnectBackoff(int firstMs = defaultFirstMs, int longestMs = defaultLongestMs)
        : firstMs_(firstMs),
          longestMs_(longestMs)
    { }

    // The wait before the next attempt; each call doubles the one after it.
    int nextDelayMs()
    {
        const int delay = nextMs_ == 0 ? firstMs_ : nextMs_;
        nextMs_ = delay > longestMs_ / 2 ? longestMs_ : delay * 2;
        ++retries_;
        return delay < longestMs_ ? delay : longestMs_;
    }
    void reset()
    {
        nextMs_ = 0;
        retries_ = 0;
    }
    // Waits handed out since the last reset: the number of the retry that comes next.
    int retries() const { return retries_; }

private:
    int firstMs_;
    int longestMs_;
    int nextMs_ = 0;
    int retries_ = 0;
};
