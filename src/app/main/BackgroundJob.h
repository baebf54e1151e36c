#pragma once
// One piece of long work on a worker thread while the window goes on answering: its progress
// polled into a bar by a timer, a Cancel the work sees at its next look, and the end reported
// on the window's thread once the thread finished. The work shares only what it owns with
// the window: what it makes is handed over in the end callback.

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QThread;
class QTimer;

class BackgroundJob final : public QObject {
    Q_OBJECT
public:
    // What the work and the window share while it runs.
    struct Progress {
        std::atomic<std::uint64_t> done{0};
        std::atomic<std::uint64_t> total{0};
        std::atomic<bool> cancel{false};

        // Records the progress; false once Cancel was asked for. Waits here while held.
        bool report(std::uint64_t doneNow, std::uint64_t totalNow)
        {
            done = doneNow;
            total = totalNow;
            if (held && totalNow > 0 && doneNow * 1000 >= holdFromPermille * totalNow) {
                std::unique_lock lock(holdMutex);
                waiting = true;
                holdChanged.wait(lock, [this] { return !held || cancel; });
                waiting = false;
            }
            return !cancel.load();
        }
        void stop()
        {
            {
                const std::lock_guard lock(holdMutex);
                cancel = true;
            }
            holdChanged.notify_all();
        }
        void release()
        {
            {
                const std::lock_guard lock(holdMutex);
                held = false;
            }
            holdChanged.notify_all();
        }
        bool waitingAtHold()
        {
            const std::lock_guard lock(holdMutex);
            return waiting;
        }

        std::atomic<bool> held{false};
        // The hold waits at the first report at least this far into the work.
        std::uint64_t holdFromPermille = 0;
        std::mutex holdMutex;
        std::condition_variable holdChanged;
        bool waiting = false;  // under holdMutex
    };

    explicit BackgroundJob(QObject* parent);
    // Asks the running work to stop and waits for it.
    ~BackgroundJob() override;

    bool busy() const { return worker_ != nullptr; }
    // Runs `work` on a new thread, then `finished` here; refused (false) while busy.
    bool start(std::function<void(Progress&)> work, std::function<void()> finished);
    void cancel();

    // For a test that must act while work surely runs: the next work started waits at its
    // first report of progress at least `permille` thousandths into the work, until release()
    // or a cancel. The thread is the real one, only paused.
    void holdNextWork(std::uint64_t permille = 0)
    {
        holdNext_ = true;
        holdFromPermille_ = permille;
    }
    // Whether the work waits at that hold now.
    bool holding() const;
    void release();

signals:
    // Thousandths done, every pollMs while the work runs.
    void progressed(int permille);
    // True when work starts, false once its end was reported.
    void runningChanged(bool running);

public:
    static constexpr int pollMs = 100;

private:
    std::shared_ptr<Progress> progress_;
    bool holdNext_ = false;
    std::uint64_t holdFromPermille_ = 0;
    QThread* worker_ = nullptr;
    QTimer* poll_;
};
