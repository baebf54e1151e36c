/*
 * Keeps waypoints in memory behind one mutex while a background thread writes them to a GPX file.
 * Creating or removing a waypoint changes the store and the held deletions, and wakes the thread
 * when its next due time may have come closer. The thread's loop works out that time and publishes
 * when it is reached, taking a snapshot under the lock and writing it without. The destructor
 * joins the thread first, then writes whatever is still pending.
 */
#include "WaypointPublisher.h"

#include "base/AtomicFile.h"

#include <algorithm>

// A rate of 0 falls back to the default, since intervalLocked() divides by it. An interval of 200
// ms gives a hold of 1 s, one of 5 s a hold of 5 s.
WaypointPublisher::WaypointPublisher(std::string path, std::chrono::milliseconds interval,
                                     std::uint64_t bytesPerSecond)
    : path_(std::move(path)),
      interval_(interval),
      bytesPerSecond_(bytesPerSecond > 0 ? bytesPerSecond : defaultBytesPerSecond),
      openDeletionHold_(std::max<Clock::duration>(interval, std::chrono::seconds(1)))
{
    removeStaleTemporaries(path_);
    thread_ = std::thread([this] { run(); });
}

WaypointPublisher::~WaypointPublisher()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock: otherwise the thread could test the flag, miss the notification and
        // sleep on, leaving the join waiting.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    std::unique_lock lock(mutex_);
    if (changed_ || !held_.empty())
        publish(lock, true);
}

int WaypointPublisher::create(Waypoint waypoint)
{
    const std::lock_guard lock(mutex_);
    const std::string name = waypoint.name;
    const int number = store_.create(std::move(waypoint));
    if (number < 0)
        return number;
    // A held deletion of this name is replaced now.
    if (const auto held = held_.find(std::string_view(name)); held != held_.end())
        held_.erase(held);
    // For a replacement the erase above leaves nothing to release, so this merely forgets the
    // name. Deleting A and creating A keeps A in the file throughout; deleting A and creating B
    // lets A go.
    releaseOpenDeletion(Clock::now());
    noteChange();
    return failing_ ? -number : number;
}

int WaypointPublisher::remove(std::string_view name)
{
    const std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    releaseOpenDeletion(now);
    WaypointStore::Element element = store_.remove(name);
    if (!element)
        return 0;
    // Read before hold() fills held_. If something was pending, the thread already has a deadline,
    // and this release, a full hold away, cannot bring it forward.
    const bool wasPending = changed_ || !held_.empty();
    hold(name, std::move(element), now + openDeletionHold_);
    openDeletion_ = name;
    if (!wasPending)
        wake_.notify_one();
    return failing_ ? -1 : 0;
}

void WaypointPublisher::hold(std::string_view name, WaypointStore::Element element,
                             Clock::time_point releaseAt)
{
    held_.insert_or_assign(std::string(name), HeldElement{std::move(element), releaseAt});
    earliestRelease_ = std::min(earliestRelease_, releaseAt);
}

void WaypointPublisher::releaseOpenDeletion(Clock::time_point now)
{
    if (openDeletion_.empty())
        return;
    if (const auto held = held_.find(std::string_view(openDeletion_)); held != held_.end()) {
        held->second.releaseAt = now;
        // Only an earlier due time needs the thread: a clear of every waypoint wakes it once.
        if (now < earliestRelease_) {
            earliestRelease_ = now;
            wake_.notify_one();
        }
    }
    openDeletion_.clear();
}

bool WaypointPublisher::failing() const
{
    const std::lock_guard lock(mutex_);
    return failing_;
}

std::uint64_t WaypointPublisher::publications() const
{
    const std::lock_guard lock(mutex_);
    return publications_;
}

std::uint64_t WaypointPublisher::bytesPublished() const
{
    const std::lock_guard lock(mutex_);
    return bytesPublished_;
}

WaypointPublisher::Clock::duration WaypointPublisher::currentInterval() const
{
    const std::lock_guard lock(mutex_);
    return intervalLocked();
}

WaypointPublisher::Clock::duration WaypointPublisher::intervalLocked() const
{
    // Zero until a write succeeds, so interval_ decides at first. After 2,500,000 bytes at
    // 1,000,000 per second, an interval of 1 s becomes 2.5 s.
    const auto byRate = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(lastBytes_) / double(bytesPerSecond_)));
    return std::max<Clock::duration>(interval_, byRate);
}

std::vector<Waypoint> WaypointPublisher::waypoints() const
{
    const std::lock_guard lock(mutex_);
    return store_.waypoints();
}

void WaypointPublisher::noteChange()
{
    if (changed_)
        return;
    changed_ = true;
    changedAt_ = Clock::now();
    // The first change since the last publication may make the next one come sooner than
    // the thread waits for; the others cannot.
    wake_.notify_one();
}

WaypointPublisher::Clock::time_point WaypointPublisher::nextPublication() const
{
    // With the last attempt at 10 s and an interval of 2 s, a change at 11 s is due at 12 s, one
    // at 15 s at once.
    const Clock::time_point allowed = lastAttempt_ + intervalLocked();
    Clock::time_point due = Clock::time_point::max();
    if (changed_)
        due = std::max(allowed, changedAt_);
    if (!held_.empty())
        due = std::min(due, std::max(allowed, earliestRelease_));
    return due;
}

void WaypointPublisher::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Clock::time_point due = nextPublication();
        if (due == Clock::time_point::max())
            wake_.wait(lock);
        else if (Clock::now() < due)
            wake_.wait_until(lock, due);
        else
            publish(lock, false);
    }
}

void WaypointPublisher::publish(std::unique_lock<std::mutex>& lock, bool final)
{
    const Clock::time_point now = Clock::now();
    std::vector<WaypointStore::Element> elements;
    elements.reserve(store_.size() + held_.size());
    // Shares ownership of the texts, so a waypoint removed during the write stays readable until
    // the write is done.
    store_.appendElements(elements);
    earliestRelease_ = Clock::time_point::max();
    for (auto held = held_.begin(); held != held_.end();) {
        if (final || held->second.releaseAt <= now) {
            held = held_.erase(held);
        } else {
            elements.push_back(held->second.element);
            earliestRelease_ = std::min(earliestRelease_, held->second.releaseAt);
            ++held;
        }
    }
    // Cleared before the lock is released, so that a change made during the write sets it again
    // and gets its own publication.
    changed_ = false;
    lastAttempt_ = now;

    // The document is put together and written without the lock, so that changes go on.
    lock.unlock();
    // Written piece by piece from the elements: a document of tens of thousands of
    // waypoints is megabytes, and a copy of it every second would churn the heap.
    std::vector<std::string_view> document;
    document.reserve(elements.size() + 2);
    document.push_back(gpxHead);
    for (const WaypointStore::Element& element : elements)
        document.push_back(*element);
    document.push_back(gpxTail);
    std::uint64_t bytes = 0;
    for (const std::string_view piece : document)
        bytes += piece.size();
    std::string reason;
    const bool written = writeFileAtomically(path_, document, reason);
    document.clear();
    // Dropped after the views into them and before locking, so freeing the texts of removed
    // waypoints holds up no caller.
    elements.clear();
    lock.lock();

    failing_ = !written;
    if (written) {
        ++publications_;
        bytesPublished_ += bytes;
        lastBytes_ = bytes;
    } else if (!changed_) {
        // Still pending: the next attempt comes one interval later.
        changed_ = true;
        // Deletions released above have already left held_, so changed_ is what gets the file
        // rewritten without them. A change made during the write has set both fields itself.
        changedAt_ = now;
    }
}
