#pragma once
// A media player whose position the test sets by hand.

#include "recording/MediaClock.h"

#include <functional>
#include <string>
#include <vector>

class FakeMediaClock final : public MediaClock {
public:
    double position() const override { return position_; }
    double duration() const override { return duration_; }
    void play(const std::string& fileName) override
    {
        played.push_back(fileName);
        if (onPlay)
            onPlay();
    }
    void stop() override { }
    void unload() override { ++unloads; }

    void set(double seconds) { position_ = seconds; }
    void setDuration(double seconds) { duration_ = seconds; }
    std::vector<std::string> played;
    int unloads = 0;
    // Called inside play(), as a real player reports the stop of the video it was playing.
    std::function<void()> onPlay;

private:
    double position_ = 0;
    double duration_ = 0;
};
