#pragma once

#include <string>

// What the recording needs of the media player: where the playing video is, and starting a
// video. The desktop program supplies one backed by Qt's media player; tests supply a clock
// they move by hand.
class MediaClock {
public:
    virtual ~MediaClock() = default;
    // Seconds from the start of the loaded media; 0 when nothing is loaded.
    virtual double position() const = 0;
    // Seconds the loaded media lasts; 0 while that is not known or nothing is loaded.
    virtual double duration() const { return 0; }
    // Loads the file (a UTF-8 path) and starts playing it from the beginning.
    virtual void play(const std::string& fileName) = 0;
    virtual void stop() = 0;
    // Stops and forgets the loaded media: nothing plays until the next play().
    virtual void unload() = 0;
};

// The player's state as its notification reports it; only Stopped has a meaning here.
enum class PlayState { Stopped = 0, Playing = 1, Paused = 2 };
