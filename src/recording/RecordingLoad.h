#pragma once
// File > Load's own work, done away from the window: the file read and checked, and the replay
// index learned over it. Everything it makes is its own, so it may run on a worker thread while
// the recording in use goes on playing; the result is handed over whole or not at all.

#include "recording/Recording.h"
#include "recording/RecordingFile.h"
#include "recording/ReplayIndex.h"

#include <cstdint>
#include <functional>
#include <string>

struct LoadedRecording {
    // As LoadRecording reports it; not ok when the file could not be read or the load was
    // stopped.
    RecordingFileResult result;
    bool cancelled = false;
    Recording recording;
    ReplayIndex index;
};

// Told the share done, in thousandths, now and then; false stops the load.
using LoadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Reads `fileName` and learns its index. Reading counts for the first tenth of the progress.
LoadedRecording readRecordingForReplay(const std::string& fileName,
                                       const LoadProgress& progress = {});
