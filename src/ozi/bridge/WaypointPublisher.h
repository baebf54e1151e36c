#pragma once
// The bridge's waypoints and their publication as a GPX file. Changes go into memory at once;
// a thread of the publisher writes the file when they settle, at most once per interval and
// within one interval of a change, with no further call needed. Whatever is pending is written
// when the publisher is destroyed (the library unloaded, the process ending normally).
//
// The map program's API replaces a waypoint by deleting it and creating it again, and a reader
// must see the old waypoint or the new one, never neither. So a deletion is held back: the
// deleted waypoint stays in the file until the program's next change shows that it was no
// replacement (a change of another waypoint), or, when no change follows, for the interval
// but at least one second, far longer than the two calls of one replacement ever lie apart.
//
// A file that cannot be written loses nothing: the waypoints stay in memory, the next
// attempt comes one interval later and brings the file up to date.
//
// The disk is spared a full feed: on average at most `bytesPerSecond` are written, so a large
// file stretches the interval in proportion to its size (at 1 MB/s, a 7 MB file is written at
// most every 7 s). Changes still reach the file within that stretched interval.
//
// Each call holds the lock for a time that does not grow with the number of waypoints, so
// deleting all of them costs in proportion to their number.

#include "WaypointStore.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

class WaypointPublisher {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::uint64_t defaultBytesPerSecond = 1000 * 1000;

    WaypointPublisher(std::string path, std::chrono::milliseconds interval,
                      std::uint64_t bytesPerSecond = defaultBytesPerSecond);
    ~WaypointPublisher();
    WaypointPublisher(const WaypointPublisher&) = delete;
    WaypointPublisher& operator=(const WaypointPublisher&) = delete;

    // The waypoint's number; negated while the file cannot be written (the waypoint is kept);
    // -1 for a waypoint with an impossible position (nothing kept).
    int create(Waypoint waypoint);
    // 0, or -1 when a waypoint was removed while the file cannot be written.
    int remove(std::string_view name);

    // True from a failed write until the next write that succeeds.
    bool failing() const;
    // How many times the file was written, and the bytes of all those writes.
    std::uint64_t publications() const;
    std::uint64_t bytesPublished() const;
    // The least time from one write to the next at the size of the last file written.
    Clock::duration currentInterval() const;
    std::vector<Waypoint> waypoints() const;

private:
    // A deleted waypoint's element, still written until `releaseAt`.
    struct HeldElement {
        WaypointStore::Element element;
        Clock::time_point releaseAt;
    };

    void run();
    // The moment of the next publication; Clock::time_point::max() when nothing is pending.
    Clock::time_point nextPublication() const;
    // Writes the file from what is in memory; `lock` is released while writing. With `final`
    // every held deletion takes effect.
    void publish(std::unique_lock<std::mutex>& lock, bool final);
    void noteChange();
    // The deletion made by the previous call, if still held, was no replacement: it is
    // released to the next publication.
    void releaseOpenDeletion(Clock::time_point now);
    // Holds `element` back until `releaseAt`.
    void hold(std::string_view name, WaypointStore::Element element, Clock::time_point releaseAt);
    Clock::duration intervalLocked() const;

    const std::string path_;
    const std::chrono::milliseconds interval_;
    const std::uint64_t bytesPerSecond_;
    // How long a deletion followed by no change is held.
    const Clock::duration openDeletionHold_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    WaypointStore store_;
    std::unordered_map<std::string, HeldElement, FoldedNameHash, FoldedNameEqual> held_;
    // No held element is released before this (it may be earlier than any, never later): the
    // publisher's thread reads it instead of going through every held element at each wake.
    Clock::time_point earliestRelease_ = Clock::time_point::max();
    // The name the previous call deleted; empty after any other call.
    std::string openDeletion_;
    bool changed_ = false;
    Clock::time_point changedAt_;
    Clock::time_point lastAttempt_;
    bool failing_ = false;
    bool stopping_ = false;
    std::uint64_t publications_ = 0;
    std::uint64_t bytesPublished_ = 0;
    std::uint64_t lastBytes_ = 0;
    std::thread thread_;
};
