// The recording-file reader on arbitrary bytes. Checked: every record is either read (an
// entry, or the video's start) or counted as skipped; a recording made of what was read is
// written and read back with the same entries, the same video start and no skipped record,
// and writing it again gives the same bytes.

#include "FuzzSupport.h"

#include "recording/Recording.h"
#include "recording/RecordingFile.h"

#include <algorithm>
#include <string>

namespace {

// Records end at CR (with a LF right after it) or at the end of the file.
std::size_t recordCount(std::string_view bytes)
{
    std::size_t count = 0;
    std::size_t next = 0;
    while (next < bytes.size()) {
        ++count;
        next = std::min(bytes.find('\r', next), bytes.size());
        if (next < bytes.size() && ++next < bytes.size() && bytes[next] == '\n')
            ++next;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = bytesOf(data, size);
    ParsedRecording parsed = parseRecording(bytes);
    FUZZ_CHECK(parsed.entries.size() + parsed.skippedRecords + (parsed.videoStart ? 1 : 0) ==
               recordCount(bytes));
    for (const RecordingEntry& entry : parsed.entries)
        FUZZ_CHECK(entry.line.find('\r') == std::string::npos);

    Recording loaded;
    loaded.replace(parsed.entries);
    loaded.setVideoStart(parsed.videoStart);
    FUZZ_CHECK(loaded.entryCount() == parsed.entries.size());
    for (std::size_t i = 0; i < parsed.entries.size(); ++i) {
        FUZZ_CHECK(loaded.entry(i + 1).line == parsed.entries[i].line);
        FUZZ_CHECK(loaded.entry(i + 1).position ==
                   roundToRecordedPrecision(parsed.entries[i].position));
    }

    const std::string saved = formatRecording(loaded);
    ParsedRecording reread = parseRecording(saved);
    FUZZ_CHECK(reread.skippedRecords == 0);
    FUZZ_CHECK(reread.videoStart == parsed.videoStart);
    Recording reloaded;
    reloaded.replace(std::move(reread.entries));
    reloaded.setVideoStart(reread.videoStart);
    FUZZ_CHECK(reloaded.entries() == loaded.entries());
    FUZZ_CHECK(formatRecording(reloaded) == saved);
    return 0;
}
