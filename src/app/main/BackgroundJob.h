#pragma once
// One piece of long work on a worker thread while the window goes on answering: its progress
// polled into a bar by a timer, a Cancel the work sees at its next look, and the end reported
// on the window's thread once the thread finished. The work shares only what it owns with
// the window: what it makes is handed over in the end callback.

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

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

        // Records the progress; false once Cancel was asked for.
        bool report(std::uint64_t doneNow, std::uint64_t totalNow)
        {
            done = doneNow;
            total = totalNow;
            return !cancel.load();
        }
    };

    explicit BackgroundJob(QObject* parent);
    // Asks the running work to stop and waits for it.
    ~BackgroundJob() override;

    bool busy() const { return worker_ != nullptr; }
    // Runs `work` on a new thread, then `finished` here; refused (false) while busy.
    bool start(std::function<void(Progress&)> work, std::function<void()> finished);
    void cancel();

signals:
    // Thousandths done, every pollMs while the work runs.
    void progressed(int permille);
    // True when work starts, false once its end was reported.
    void runningChanged(bool running);

public:
    static constexpr int pollMs = 100;

private:
    std::shared_ptr<Progress> progress_;
    QThread* worker_ = nullptr;
    QTimer* poll_;
};
