/*
 * Runs one function at a time on a fresh QThread and brings its end back to the thread this object
 * lives on. Each start() makes a new Progress, which the worker writes and the poll timer reads. A
 * non-null worker_ marks the job as busy until the finished handler clears it.
 */
#include "app/main/BackgroundJob.h"

#include <QThread>
#include <QTimer>

#include <utility>

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent), poll_(new QTimer(this))
{
    poll_->setInterval(pollMs);
    connect(poll_, &QTimer::timeout, this, [this] {
        if (!progress_)
            return;
        const std::uint64_t total = progress_->total;
        // Thousandths in whole numbers: 3 done of 8 gives 375. Before a total is reported it stays
        // 0 and nothing is divided by zero.
        emit progressed(total == 0 ? 0 : int(progress_->done * 1000 / total));
    });
}

BackgroundJob::~BackgroundJob()
{
    if (worker_) {
        progress_->stop();
        worker_->wait();
        delete worker_;
    }
}

bool BackgroundJob::start(std::function<void(Progress&)> work, std::function<void()> finished)
{
    if (busy())
        return false;
    auto progress = std::make_shared<Progress>();
    progress->held = std::exchange(holdNext_, false);
    progress->holdFromPermille = holdFromPermille_;
    progress_ = progress;
    worker_ = QThread::create([progress, work = std::move(work)] { work(*progress); });
    connect(worker_, &QThread::finished, this, [this, finished = std::move(finished)] {
        worker_->deleteLater();
        // Cleared before finished() runs, so busy() is already false inside that callback.
        worker_ = nullptr;
        poll_->stop();
        finished();
        emit runningChanged(false);
    });
    poll_->start();
    worker_->start();
    emit runningChanged(true);
    return true;
}

void BackgroundJob::cancel()
{
    if (progress_)
        progress_->stop();
}

bool BackgroundJob::holding() const
{
    return worker_ && progress_->waitingAtHold();
}

void BackgroundJob::release()
{
    if (progress_)
        progress_->release();
}
