#pragma once
// The recording file: one record per recorded entry, entry 1 first, nothing else.
// A record is the position in seconds as plain decimal text with "." as decimal point
// (whatever the locale), ",", the line byte for byte, and CR LF. Only the first comma
// separates, so lines may hold commas. Reading ends a record at a CR (a LF right after it
// belongs to the record end) or at the end of the file, so a last record without CR LF
// counts like the others. A line holding a CR cannot be stored: it reads back split.
// A recording that knows when its video started has one more record in front,
// "#video-start 2026-12-31T12:00:00Z": a reader that does not know it skips it as a record
// without a number, and a file without it reads as a recording that does not know.

#include "recording/Recording.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes for entries 1 to entryCount(); empty for an empty recording.
std::string formatRecording(const Recording& recording);

struct ParsedRecording {
    std::vector<RecordingEntry> entries;  // entry 1 first
    std::optional<std::int64_t> videoStart;
    // Records without a comma, or whose text before the first comma is not a decimal number.
    std::size_t skippedRecords = 0;
};
ParsedRecording parseRecording(std::string_view bytes);

struct RecordingFileResult {
    bool ok = false;
    // For the user: why the file could not be written or read, or on success what was
    // noticed (skipped records, lines that will not read back whole); empty otherwise.
    std::string message;
};

// Writes `bytes` to `fileName` (UTF-8) through a new file beside it that is then renamed over
// it, so nothing half-written stays under that name and a previous file stays whole unless
// the write succeeds. `what` names the content in the failure message ("The recording").
RecordingFileResult writeFileAtomically(const std::string& fileName, std::string_view bytes,
                                        std::string_view what);

// Writes the recording to `fileName` (UTF-8) through a new file beside it that is then
// renamed over it, so the previous file stays whole unless the save succeeds.
// Marks the recording saved under that name on success.
RecordingFileResult SaveRecording(Recording& recording, const std::string& fileName);

// Reads and checks the whole file before replacing the recording's entries; a file that
// cannot be read leaves the recording as it was. Marks the recording saved under that name
// on success.
RecordingFileResult LoadRecording(Recording& recording, const std::string& fileName);
