#pragma once
// The recording: received lines with the media position at which each arrived.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RecordingEntry {
    double position = 0;  // seconds, at most 15 significant digits
    std::string line;     // exactly as packet intake received it

    friend bool operator==(const RecordingEntry&, const RecordingEntry&) = default;
};

// Entry 0 is always there, at position 0 with an empty line: playback feeds it before the
// first recorded position is reached. Recorded entries are 1 to entryCount(), in arrival
// order; recording only appends, loading a file replaces them all.
class Recording {
public:
    Recording();

    std::size_t entryCount() const { return entries_.size() - 1; }
    // 0 <= index <= entryCount().
    const RecordingEntry& entry(std::size_t index) const { return entries_[index]; }
    const std::vector<RecordingEntry>& entries() const { return entries_; }

    // Appends a line; the position is rounded to 15 significant digits (non-finite gives 0).
    void append(double position, std::string_view line);
    // Replaces entries 1 to entryCount() by `recorded` (entry 0 stays); positions are
    // rounded like append's.
    void replace(std::vector<RecordingEntry> recorded);

    // The moment (UTC milliseconds since 1970) at which its video started, when known: an
    // entry's real time is that plus its position. Kept by the file, read from an imported
    // log's alignment.
    const std::optional<std::int64_t>& videoStart() const { return videoStart_; }
    void setVideoStart(std::optional<std::int64_t> utcMillis) { videoStart_ = utcMillis; }

    // The last name the recording was saved under or loaded from; empty before that.
    const std::string& fileName() const { return fileName_; }
    // True while the recording holds entries appended since it was last saved or loaded.
    bool hasUnsavedEntries() const { return unsaved_; }
    // After an import: entries that exist in no file yet.
    void markUnsaved() { unsaved_ = true; }
    // After a successful save or load.
    void markSaved(std::string fileName);

private:
    std::vector<RecordingEntry> entries_;
    std::string fileName_;
    std::optional<std::int64_t> videoStart_;
    bool unsaved_ = false;
};

// `value` rounded to 15 significant digits, the precision the recording file keeps;
// non-finite values give 0.
double roundToRecordedPrecision(double value);
