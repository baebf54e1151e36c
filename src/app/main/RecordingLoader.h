#pragma once
// File > Load's worker: the file read and its replay index learned on a thread of their own
// while the window answers and the recording in use plays on, then handed to the recording
// control whole on the window's thread. The recording it replaces is freed on a pool thread.

#include "recording/RecordingFile.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class BackgroundJob;
class RecordingControl;
struct LoadedRecording;

class RecordingLoader final : public QObject {
    Q_OBJECT
public:
    RecordingLoader(RecordingControl& recording, QObject* parent);
    // Asks a running load to stop and waits for it; nothing is adopted then.
    ~RecordingLoader() override;

    // Starts reading `fileName`; refused (false) while a load runs.
    bool start(const std::string& fileName);
    bool loading() const;
    // Its progress and its Cancel.
    BackgroundJob& job() { return *job_; }

    // The end of every load started, after a complete one was adopted: its result as the
    // file's reader gave it, or why it was not used.
    std::function<void(const RecordingFileResult& result, bool cancelled)> finished;

    static constexpr const char* changedMeanwhile =
        "The loaded recording was not used: the recording in memory received entries that are "
        "not saved while it was read.";

private:
    void adopt();

    RecordingControl& recording_;
    // What the worker fills; read here only once the worker finished.
    std::shared_ptr<LoadedRecording> pending_;
    // Whether the recording held unsaved entries when the load began, and how many entries.
    std::pair<bool, std::size_t> unsavedAtStart_{false, 0};
    // Declared last so that it goes first: it waits for the worker that fills pending_.
    std::unique_ptr<BackgroundJob> job_;
};
