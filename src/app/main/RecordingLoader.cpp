#include "app/main/RecordingLoader.h"

#include "app/main/BackgroundJob.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingLoad.h"

#include <QThreadPool>

RecordingLoader::RecordingLoader(RecordingControl& recording, QObject* parent)
    : QObject(parent),
      recording_(recording),
      job_(std::make_unique<BackgroundJob>(nullptr))
{ }

RecordingLoader::~RecordingLoader() = default;

bool RecordingLoader::loading() const
{
    return job_->busy();
}

bool RecordingLoader::start(const std::string& fileName)
{
    if (loading())
        return false;
    pending_ = std::make_shared<LoadedRecording>();
    unsavedAtStart_ = {recording_.hasUnsavedEntries(), recording_.recording().entryCount()};
    LoadedRecording* target = pending_.get();
    return job_->start(
        [target, fileName](BackgroundJob::Progress& progress) {
            *target = readRecordingForReplay(fileName,
                                             [&progress](std::uint64_t done, std::uint64_t total) {
                                                 return progress.report(done, total);
                                             });
        },
        [this] { adopt(); });
}

void RecordingLoader::adopt()
{
    std::shared_ptr<LoadedRecording> loaded = std::move(pending_);
    // The question about unsaved entries was answered before the load began; entries that
    // arrived since (an import finished meanwhile) are not thrown away unasked.
    const bool unsavedSince =
        recording_.hasUnsavedEntries() &&
        (!unsavedAtStart_.first || recording_.recording().entryCount() != unsavedAtStart_.second);
    RecordingFileResult result;
    if (loaded->result.ok && unsavedSince)
        result = {false, changedMeanwhile};
    else
        result = recording_.adoptLoaded(*loaded);
    const bool cancelled = loaded->cancelled;
    // What is left (the recording replaced, or the one not used) goes away on a pool thread:
    // freeing a million lines would hold the window for a while.
    QThreadPool::globalInstance()->start([old = std::move(loaded)]() mutable { old.reset(); });
    if (finished)
        finished(result, cancelled);
}
