/*
 * Turns a log file into packets in time order and places them on a video. LogReader cuts the file
 * into lines, has them parsed, counts those that yield no packet and hands the packets to a sink.
 * scanLog() keeps only times, offsets and hashes, so LogScan::window() can count for changing
 * alignments without reading the file again, and packetAt() fetches one line's text by its offset.
 * importLog() reads the file anew and keeps the text of the packets inside the video. Both sort
 * and drop duplicates only after the whole file was read.
 */
#include "recording/LogImport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// Also the size of the single read in packetAt(), so a line accepted here fits there whole.
constexpr std::size_t maxLineLength = 64 * 1024;
constexpr std::size_t chunkSize = 1 << 20;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The u8string makes the path take the bytes as UTF-8 on every platform; a plain string would be
// read in the system's narrow encoding, which on Windows is often another.
fs::path pathFromUtf8(const std::string& name)
{
    return fs::path(std::u8string(name.begin(), name.end()));
}

std::string failure(const std::string& fileName, const std::string& reason)
{
    return "The log could not be read from \"" + fileName + "\": " + reason + ".";
}

// Reads a log and tells `packet` of each packet in file order. Knows the format from the
// first line that is not blank. Returns false with `message` set when the file cannot be
// read, with `cancelled` set when progress said stop.
class LogReader {
public:
    using PacketSink = std::function<void(LogLine&&, std::uint64_t lineOffset)>;

    // Keeps references to `times` and `counts`, which must outlive the reader. The format and the
    // previous time are never reset, so one reader serves one file.
    LogReader(const LogTimes& times, LogCounts& counts, PacketSink sink)
        : times_(times),
          counts_(counts),
          sink_(std::move(sink))
    { }

    bool read(const std::string& fileName, const LogProgress& progress, bool& cancelled,
              std::string& message)
    {
        const fs::path path = pathFromUtf8(fileName);
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) {
            message = failure(fileName, ec ? ec.message() : "no such file");
            return false;
        }
        if (!fs::is_regular_file(status)) {
            message = failure(fileName, "it is not a regular file");
            return false;
        }
        const std::uint64_t total = fs::file_size(path, ec);
        // Cleared so that the message below gives the reason of this open and not of an earlier
        // call.
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open()) {
            message = failure(fileName, std::generic_category().message(errno));
            return false;
        }
        std::string chunk(chunkSize, '\0');
        std::uint64_t done = 0;
        // The last chunk is usually short: read() then fails, but gcount() still tells of bytes to
        // feed. The round after it reads nothing and ends the loop. An empty file never enters the
        // loop and succeeds with all counts at 0.
        while (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0) {
            const auto got = static_cast<std::size_t>(in.gcount());
            feed(std::string_view(chunk.data(), got), done);
            done += got;
            if (progress && !progress(done, total)) {
                cancelled = true;
                return false;
            }
        }
        if (in.bad()) {
            message = failure(fileName, std::generic_category().message(errno));
            return false;
        }
        // A last line without a line end is still pending here.
        finish();
        return true;
    }

    bool direWolfCsv() const { return csv_.has_value(); }

private:
    // Cuts a chunk at CR or LF and carries the unfinished tail in pending_ over to the next call.
    // CR LF ends two lines, the second of them empty, which line() drops without counting.
    void feed(std::string_view bytes, std::uint64_t offset)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size());
            const std::string_view piece = bytes.substr(at, end - at);
            if (!overlong_) {
                // 65536 bytes still pass. One more drops the text gathered so far, and overlong_
                // stays set until the line ends, so the remainder is passed over without being
                // stored.
                if (pending_.size() + piece.size() > maxLineLength) {
                    overlong_ = true;
                    pending_.clear();
                    pending_.shrink_to_fit();
                } else {
                    // Only the first piece sets the offset: a line that runs over a chunk border
                    // keeps the place where it began.
                    if (pending_.empty())
                        pendingOffset_ = offset + at;
                    pending_.append(piece);
                }
            }
            if (end == bytes.size())
                return;
            endLine();
            at = end + 1;
        }
    }

    void finish()
    {
        if (!pending_.empty() || overlong_)
            endLine();
    }

    void endLine()
    {
        if (overlong_) {
            ++counts_.lines;
            ++counts_.tooLong;
        } else {
            line(pending_, pendingOffset_);
        }
        overlong_ = false;
        pending_.clear();
        pendingOffset_ = 0;
    }

    void line(std::string_view text, std::uint64_t offset)
    {
        // The offset moves past the mark too, so that packetAt() starts at the line's own text.
        if (first_ && text.starts_with(byteOrderMark)) {
            text.remove_prefix(byteOrderMark.size());
            offset += byteOrderMark.size();
        }
        if (text.empty())
            return;
        // Empty lines have returned above, so they do not use up the one test for the header.
        if (first_) {
            first_ = false;
            if (DireWolfCsv::isHeader(text)) {
                csv_.emplace(text);
                return;
            }
        }
        LogLine read = csv_ ? csv_->readRow(text) : readTimestampedLine(text, times_);
        // Blank lines and repeated headers do not enter the line count.
        if (read.kind == LogLineKind::Blank || read.kind == LogLineKind::Header)
            return;
        ++counts_.lines;
        switch (read.kind) {
        case LogLineKind::WithoutTime:
            ++counts_.withoutTime;
            return;
        case LogLineKind::WithoutPosition:
            ++counts_.withoutPosition;
            return;
        case LogLineKind::NotPacket:
            ++counts_.notPackets;
            return;
        default:
            break;
        }
        ++counts_.packets;
        // Compared with the packet just before, not with the latest time so far: the times 10, 5,
        // 7 make one reversal.
        if (previous_ && read.utcMillis < *previous_)
            ++counts_.reversals;
        previous_ = read.utcMillis;
        sink_(std::move(read), offset);
    }

    const LogTimes& times_;
    LogCounts& counts_;
    PacketSink sink_;
    std::optional<DireWolfCsv> csv_;
    std::optional<std::int64_t> previous_;
    std::string pending_;
    std::uint64_t pendingOffset_ = 0;
    bool overlong_ = false;
    bool first_ = true;
};

// Sorts by time, keeps the first of equal items by closing the gaps in place, and returns how many
// were dropped. Times 5, 5, 5, 9 with keys A, B, A, C: the third item is dropped, C moves from
// index 3 to 2, and the result is 1. The sort must be stable, so that items of equal time keep the
// log's order and "first" means first in the file.
template <typename Item, typename Time, typename Key>
std::size_t sortAndDropDuplicates(std::vector<Item>& items, Time time, Key key)
{
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return time(a) < time(b); });
    // Within each run of equal times, only the first of equal packets stays. A log may hold
    // a great many packets of one second.
    using KeyType = decltype(key(items.front()));
    std::unordered_set<KeyType> seen;
    std::size_t kept = 0;
    std::size_t dropped = 0;
    for (std::size_t runStart = 0; runStart < items.size();) {
        std::size_t runEnd = runStart + 1;
        while (runEnd < items.size() && time(items[runEnd]) == time(items[runStart]))
            ++runEnd;
        seen.clear();
        for (std::size_t i = runStart; i < runEnd; ++i) {
            // A time that occurs once cannot have a duplicate, so the set is left alone for it.
            const bool alone = runEnd - runStart == 1;
            if (!alone && seen.contains(key(items[i]))) {
                ++dropped;
                continue;
            }
            if (kept != i)
                items[kept] = std::move(items[i]);
            // Keyed where it stays, so that a key that views the item stays valid.
            if (!alone)
                seen.insert(key(items[kept]));
            ++kept;
        }
        runStart = runEnd;
    }
    items.resize(kept);
    return dropped;
}

}  // namespace

// Rounded to whole milliseconds: a video start of 1000000 with an offset of 2.5 s gives 1002500.
std::int64_t VideoAlignment::startUtcMillis() const
{
    return videoStartUtcMillis + std::llround(offsetSeconds * 1000);
}

// Seconds from the aligned start, negative before it: with a start of 1002500, the moment 1003750
// gives 1.25.
double VideoAlignment::positionOf(std::int64_t utcMillis) const
{
    return double(utcMillis - startUtcMillis()) / 1000;
}

// Needs the packets in time order, as scanLog() leaves them, for its two binary searches. Both
// borders belong to the video: with a start of 1000 and a length of 2 s, the times 500, 1000, 3000
// and 3001 count as one before, two inside and one after.
WindowCounts LogScan::window(const VideoAlignment& alignment) const
{
    const auto byTime = [](const LoggedPacket& packet, std::int64_t time) {
        return packet.utcMillis < time;
    };
    const std::int64_t start = alignment.startUtcMillis();
    const auto first = std::lower_bound(packets.begin(), packets.end(), start, byTime);
    auto last = packets.end();
    if (alignment.durationSeconds > 0) {
        const std::int64_t end = start + std::llround(alignment.durationSeconds * 1000);
        last = std::upper_bound(
            packets.begin(), packets.end(), end,
            [](std::int64_t time, const LoggedPacket& packet) { return time < packet.utcMillis; });
    }
    WindowCounts inWindow;
    inWindow.beforeVideo = std::size_t(first - packets.begin());
    inWindow.inside = std::size_t(std::max(last - first, std::ptrdiff_t{0}));
    inWindow.afterVideo = packets.size() - inWindow.beforeVideo - inWindow.inside;
    return inWindow;
}

LogScan scanLog(const std::string& fileName, const LogTimes& times, const LogProgress& progress)
{
    LogScan scan;
    // The packets' text is needed only to tell duplicates: a hash of it stands in.
    struct Scanned {
        LoggedPacket packet;
        std::size_t hash;
    };
    std::vector<Scanned> scanned;
    LogReader reader(times, scan.counts, [&](LogLine&& line, std::uint64_t offset) {
        scanned.push_back({{line.utcMillis, offset}, std::hash<std::string_view>()(line.packet)});
    });
    try {
        scan.ok = reader.read(fileName, progress, scan.cancelled, scan.message);
        if (!scan.ok)
            return scan;
        scan.direWolfCsv = reader.direWolfCsv();
        scan.counts.duplicates = sortAndDropDuplicates(
            scanned, [](const Scanned& s) { return s.packet.utcMillis; },
            [](const Scanned& s) { return s.hash; });
        scan.packets.reserve(scanned.size());
        for (const Scanned& s : scanned)
            scan.packets.push_back(s.packet);
    } catch (const std::bad_alloc&) {
        // ok may already be true when a step after the read runs out of memory; a fresh result
        // makes it false again and drops the partial counts.
        scan = LogScan();
        scan.message = failure(fileName, "it is too large to hold in memory");
    }
    return scan;
}

std::string packetAt(const std::string& fileName, bool direWolfCsv, std::uint64_t fileOffset,
                     const LogTimes& times)
{
    std::ifstream in(pathFromUtf8(fileName), std::ios::binary);
    std::string header;
    // A row does not name its columns, so the header is read again from the start of the file.
    if (direWolfCsv && !std::getline(in, header))
        return {};
    in.seekg(std::streamoff(fileOffset));
    std::string text(maxLineLength, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // Without a line end find_first_of() gives npos, and min() then keeps the whole text, as for
    // the file's last line.
    text.resize(std::min(text.find_first_of("\r\n"), text.size()));
    if (header.starts_with(byteOrderMark))
        header.erase(0, byteOrderMark.size());
    header.resize(std::min(header.find('\r'), header.size()));
    const LogLine line =
        direWolfCsv ? DireWolfCsv(header).readRow(text) : readTimestampedLine(text, times);
    return line.kind == LogLineKind::Packet ? line.packet : std::string();
}

LogImportResult importLog(const std::string& fileName, const LogTimes& times,
                          const VideoAlignment& alignment, const LogProgress& progress)
{
    LogImportResult result;
    const std::int64_t start = alignment.startUtcMillis();
    // Checked before the file is read, because this start is stored in the recording at the end.
    if (!isWritableMoment(start)) {
        result.message = "The video's start " + std::to_string(start) +
                         " ms after 1970 lies outside the years 0000 to 9999.";
        return result;
    }
    // Without a known length no time lies past the end, so afterVideo stays 0.
    const std::int64_t end = alignment.durationSeconds > 0
                                 ? start + std::llround(alignment.durationSeconds * 1000)
                                 : INT64_MAX;
    std::vector<RecordingEntry> entries;
    LogReader reader(times, result.counts, [&](LogLine&& line, std::uint64_t) {
        // Both borders are inside, as in LogScan::window(). The text of packets outside is not
        // kept, so duplicates are looked for only among those inside.
        if (line.utcMillis < start) {
            ++result.window.beforeVideo;
        } else if (line.utcMillis > end) {
            ++result.window.afterVideo;
        } else {
            entries.push_back({alignment.positionOf(line.utcMillis), std::move(line.packet)});
        }
    });
    try {
        result.ok = reader.read(fileName, progress, result.cancelled, result.message);
        if (!result.ok)
            return result;
        // Comparing the positions for equality is exact here: the same millisecond and the same
        // start give the same quotient.
        result.counts.duplicates = sortAndDropDuplicates(
            entries, [](const RecordingEntry& e) { return e.position; },
            [](const RecordingEntry& e) { return std::string_view(e.line); });
        // Counted after the duplicates are gone and before the entries are moved away.
        result.window.inside = entries.size();
        result.recording.replace(std::move(entries));
        result.recording.setVideoStart(start);
        if (result.recording.entryCount() > 0)
            result.recording.markUnsaved();
    } catch (const std::bad_alloc&) {
        result = LogImportResult();
        result.message = failure(fileName, "it is too large to hold in memory");
    }
    return result;
}

// Names only the reasons that occurred: 2 inside, 1 before and 3 duplicates give "2 packets inside
// the video; left out: 1 packet before the video's start, 3 duplicates."
std::string importSummary(const LogCounts& counts, const WindowCounts& window)
{
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = count(window.inside, "packet", "packets") + " inside the video";
    std::vector<std::string> left;
    if (window.beforeVideo > 0)
        left.push_back(count(window.beforeVideo, "packet", "packets") +
                       " before the video's start");
    if (window.afterVideo > 0)
        left.push_back(count(window.afterVideo, "packet", "packets") + " after the video's end");
    if (counts.duplicates > 0)
        left.push_back(count(counts.duplicates, "duplicate", "duplicates"));
    if (counts.withoutTime > 0)
        left.push_back(count(counts.withoutTime, "line", "lines") + " without a recognisable time");
    if (counts.withoutPosition > 0)
        left.push_back(count(counts.withoutPosition, "row", "rows") + " without a position");
    if (counts.notPackets > 0)
        left.push_back(count(counts.notPackets, "line", "lines") + " with a time but no packet");
    if (counts.tooLong > 0)
        left.push_back(count(counts.tooLong, "line", "lines") + " longer than 64 KiB");
    if (!left.empty()) {
        text += "; left out: ";
        for (std::size_t i = 0; i < left.size(); ++i)
            text += (i > 0 ? ", " : "") + left[i];
    }
    // Told apart from what was left out, because a reversal by itself leaves nothing out.
    if (counts.reversals > 0)
        text += "; the log's time went backwards " + count(counts.reversals, "time", "times") +
                " (entries put in time order)";
    return text + ".";
}
