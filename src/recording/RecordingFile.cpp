/*
 * Converts recordings to and from their file bytes and carries those bytes to and from disk.
 * SaveRecording formats the entries, passes them to writeFileAtomically and marks the recording
 * saved only after the rename has succeeded. LoadRecording reads and parses the whole file apart
 * from the recording and replaces its contents as the last step. Failures to open, read, write or
 * rename come back as a RecordingFileResult whose message is meant for the user.
 */
#include "recording/RecordingFile.h"

#include "base/NumberText.h"
#include "recording/UtcTime.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// File names arrive as UTF-8; a path built from a plain std::string would take the
// Windows ANSI code page instead.
fs::path pathFromUtf8(const std::string& name)
{
    return fs::path(std::u8string(name.begin(), name.end()));
}

// A stream can fail without setting errno, and the system's text for 0 would speak of success.
// Callers set errno to 0 before opening, so that an older error is not reported.
std::string reasonFromErrno(int error)
{
    return error != 0 ? std::generic_category().message(error) : std::string("unknown error");
}

// The trailing space belongs to the prefix: parseRecording hands everything after it to
// parseIsoUtc.
constexpr std::string_view videoStartRecord = "#video-start ";

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string records(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " record" : " records");
}

// from_chars ignores the locale and skips no leading space, and stop == end refuses trailing text,
// so "1.5" passes while " 1.5" and "1.5s" fail. The isfinite test is needed because from_chars
// also accepts "inf" and "nan".
bool parsePosition(std::string_view text, double& position)
{
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, position, std::chars_format::general);
    return !text.empty() && ec == std::errc() && stop == end && std::isfinite(position);
}

RecordingFileResult saveFailure(std::string_view what, const std::string& fileName,
                                const std::string& reason, bool targetExisted)
{
    std::string message =
        std::string(what) + " could not be saved to " + quoted(fileName) + ": " + reason + ".";
    // Holds only because writeFileAtomically writes to the temporary file and touches the target
    // with nothing but the rename.
    if (targetExisted)
        message += " The file there is unchanged.";
    return {false, message};
}

RecordingFileResult loadFailure(const std::string& fileName, const std::string& reason)
{
    return {false, "The recording could not be loaded from " + quoted(fileName) + ": " + reason +
                       ". The recording in memory is unchanged."};
}

// A name beside the target that no file has yet.
fs::path temporaryPathFor(const fs::path& target)
{
    fs::path candidate = target;
    candidate += ".saving";
    std::error_code ec;
    // Tries ".saving", then ".saving1" up to ".saving999". If exists reports an error it returns
    // false, which ends the search with the current name. Staying in the target's folder lets the
    // rename work within one file system.
    for (int n = 1; fs::exists(candidate, ec) && n < 1000; ++n) {
        candidate = target;
        candidate += ".saving" + std::to_string(n);
    }
    return candidate;
}

}  // namespace

std::string formatRecording(const Recording& recording)
{
    std::string bytes;
    if (recording.videoStart())
        bytes += std::string(videoStartRecord) + isoUtcText(*recording.videoStart()) + "\r\n";
    for (std::size_t i = 1; i <= recording.entryCount(); ++i) {
        const RecordingEntry& entry = recording.entry(i);
        bytes += numberText(entry.position);
        bytes += ',';
        bytes += entry.line;
        bytes += "\r\n";
    }
    return bytes;
}

ParsedRecording parseRecording(std::string_view bytes)
{
    ParsedRecording parsed;
    std::size_t next = 0;
    while (next < bytes.size()) {
        // Without a further CR, find returns npos, and min turns that into the end of the bytes,
        // so the last record needs no terminator.
        const std::size_t cr = std::min(bytes.find('\r', next), bytes.size());
        const std::string_view record = bytes.substr(next, cr - next);
        next = cr;
        if (next < bytes.size()) {
            ++next;
            // A LF is consumed only directly after a CR. Anywhere else it stays part of the line.
            if (next < bytes.size() && bytes[next] == '\n')
                ++next;
        }

        // Only the first readable start is taken. A second one, or one whose time does not parse,
        // falls through to the position test, fails there because "#" begins no number, and is
        // counted as skipped.
        if (record.starts_with(videoStartRecord) && !parsed.videoStart) {
            parsed.videoStart = parseIsoUtc(record.substr(videoStartRecord.size()));
            if (parsed.videoStart)
                continue;
        }
        // For "12.5,A,B" the position is 12.5 and the line is "A,B". An empty record has no comma
        // and counts as skipped.
        const std::size_t comma = record.find(',');
        double position = 0;
        if (comma == std::string_view::npos || !parsePosition(record.substr(0, comma), position)) {
            ++parsed.skippedRecords;
            continue;
        }
        parsed.entries.push_back({position, std::string(record.substr(comma + 1))});
    }
    return parsed;
}

RecordingFileResult writeFileAtomically(const std::string& fileName, std::string_view bytes,
                                        std::string_view what)
{
    if (fileName.empty())
        return saveFailure(what, fileName, "no file name was given", false);
    const fs::path target = pathFromUtf8(fileName);
    std::error_code ec;
    const bool targetExisted = fs::exists(target, ec);
    // Checked before a temporary file is created, so this refusal leaves nothing to clean up.
    if (fs::is_directory(target, ec))
        return saveFailure(what, fileName, "it is a folder", false);

    const fs::path temporary = temporaryPathFor(target);
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.is_open())
            return saveFailure(what, fileName, reasonFromErrno(errno), targetExisted);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // Buffered bytes may fail to reach the disk as late as flush or close, so fail() is tested
        // after both. The file must also be closed before the rename, since Windows can refuse to
        // rename an open file.
        out.close();
        if (out.fail()) {
            // Kept before remove, which may change errno.
            const int error = errno;
            fs::remove(temporary, ec);
            return saveFailure(what, fileName, reasonFromErrno(error), targetExisted);
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        // The text is taken first because remove overwrites ec.
        const std::string reason = ec.message();
        fs::remove(temporary, ec);
        return saveFailure(what, fileName, reason, targetExisted);
    }
    return {true, {}};
}

RecordingFileResult SaveRecording(Recording& recording, const std::string& fileName)
{
    RecordingFileResult written =
        writeFileAtomically(fileName, formatRecording(recording), "The recording");
    if (!written.ok)
        return written;
    recording.markSaved(fileName);

    const auto& entries = recording.entries();
    // Counts lines that hold a CR, not the CRs themselves. The file is already written and marked
    // saved, so the result stays ok and the message only informs.
    const auto split = static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const RecordingEntry& entry) {
            return entry.line.find('\r') != std::string::npos;
        }));
    if (split > 0)
        return {true, std::to_string(split) +
                          (split == 1 ? " recorded line holds" : " recorded lines hold") +
                          " a carriage return; " + (split == 1 ? "it" : "each") +
                          " will load back as more than one record."};
    return {true, {}};
}

RecordingFileResult LoadRecording(Recording& recording, const std::string& fileName)
{
    const fs::path path = pathFromUtf8(fileName);
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file is accepted.
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        return loadFailure(fileName, ec ? ec.message() : "no such file");
    // A pipe or a device could block or never end.
    if (!fs::is_regular_file(status))
        return loadFailure(fileName, "it is not a regular file");

    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return loadFailure(fileName, reasonFromErrno(errno));
    // istream::read turns a failing read into badbit; reading through a stream buffer
    // iterator would let the library's exception escape instead.
    ParsedRecording parsed;
    // Covers both collecting the bytes and parsing them. The recording has not been touched yet,
    // so running out of memory leaves it as it was.
    try {
        std::string bytes;
        char chunk[65536];
        // The last chunk is usually short: read then reports failure, yet gcount still tells how
        // many bytes arrived. A file of 100000 bytes comes as 65536 and then 34464.
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
            bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Reaching the end of the file does not set badbit, so this singles out real read errors.
        if (in.bad())
            return loadFailure(fileName, reasonFromErrno(errno));
        parsed = parseRecording(bytes);
    } catch (const std::bad_alloc&) {
        return loadFailure(fileName, "it is too large to hold in memory");
    }
    recording.replace(std::move(parsed.entries));
    // Called even when the file named no start, so the start of the previous recording does not
    // linger.
    recording.setVideoStart(parsed.videoStart);
    recording.markSaved(fileName);
    if (parsed.skippedRecords > 0)
        return {true, records(parsed.skippedRecords) + " of " + quoted(fileName) +
                          (parsed.skippedRecords == 1 ? " was" : " were") +
                          " skipped: a record needs a number, a comma and the line."};
    return {true, {}};
}
