#pragma once
// Another program's log made into a recording for a video: each packet becomes an entry at
// its time minus the moment the video started, so replay, seek and the exports work on it
// as on a recording made here. The log is read as it lies on disk, in chunks; a line is at
// most 64 KiB (a longer one is skipped and counted), and nothing of it is held but the
// packets. The entries stand in time order whatever the log's order; exact duplicates (same
// time, same packet) are kept once. Every line that gives no entry is counted, by reason.

#include "recording/LogLine.h"
#include "recording/Recording.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LogCounts {
    std::size_t lines = 0;
    std::size_t packets = 0;  // lines that gave a packet with its time
    std::size_t withoutTime = 0;
    std::size_t withoutPosition = 0;
    std::size_t notPackets = 0;
    std::size_t tooLong = 0;
    std::size_t duplicates = 0;
    // Packets whose time is earlier than the packet before them in the log.
    std::size_t reversals = 0;
};

// Where the log's packets fall on the video.
struct VideoAlignment {
    std::int64_t videoStartUtcMillis = 0;
    // The video's length; 0 or less when not known, which leaves out nothing at the end.
    double durationSeconds = 0;
    // Added to the video's start: the camera's clock was this much behind.
    double offsetSeconds = 0;

    std::int64_t startUtcMillis() const;
    // The video position of a moment.
    double positionOf(std::int64_t utcMillis) const;
};

struct WindowCounts {
    std::size_t inside = 0;
    std::size_t beforeVideo = 0;
    std::size_t afterVideo = 0;
};

// Called every megabyte or so with the bytes read and the file's size; false cancels.
using LogProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct LoggedPacket {
    std::int64_t utcMillis = 0;
    std::uint64_t fileOffset = 0;  // where its line starts
};

// What the import dialog shows before anything is imported: the packets' times in time
// order (duplicates left out) and where their lines stand, not the packets themselves.
struct LogScan {
    bool ok = false;
    bool cancelled = false;
    std::string message;  // why the file could not be read
    bool direWolfCsv = false;
    LogCounts counts;
    std::vector<LoggedPacket> packets;

    WindowCounts window(const VideoAlignment& alignment) const;
};
LogScan scanLog(const std::string& fileName, const LogTimes& times, const LogProgress& progress);
// The packet of the line at `fileOffset` (a LoggedPacket's), read again; empty when none.
std::string packetAt(const std::string& fileName, bool direWolfCsv, std::uint64_t fileOffset,
                     const LogTimes& times);

struct LogImportResult {
    bool ok = false;
    bool cancelled = false;
    std::string message;  // why the file could not be read
    LogCounts counts;
    WindowCounts window;
    // The entries inside the video, their video start kept; unsaved and untitled.
    Recording recording;
};
LogImportResult importLog(const std::string& fileName, const LogTimes& times,
                          const VideoAlignment& alignment, const LogProgress& progress);

// "1200 packets imported; 3 lines without a recognisable time, ..." for the user.
std::string importSummary(const LogCounts& counts, const WindowCounts& window);
