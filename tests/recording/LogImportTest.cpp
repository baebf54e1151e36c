/*
 * Writes packet logs into a scratch folder and checks what importLog and scanLog make of them. A
 * test builds the bytes of a log, write() puts them on disk, and importLog reads that file against
 * a VideoAlignment to give a Recording, line counts and window counts. scanLog reads the same file
 * without a video, and packetAt turns the file offsets it found back into packet text, so the two
 * ways in are checked against each other. Recording positions are seconds from the video start,
 * while scan times are UTC milliseconds.
 */
#include "recording/LogImport.h"

#include "recording/RecordingFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t noon = 1798718400000;  // 2026-12-31T12:00:00Z

class LogImportTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated buffer;
        // afterwards pattern holds the real folder name. A failed ASSERT here keeps the test body
        // from running without a folder.
        std::string pattern = (fs::temp_directory_path() / "vistrel-log-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string& bytes)
    {
        const std::string name = (folder / ("log" + std::to_string(++files) + ".txt")).string();
        // Binary mode keeps CR, LF and NUL bytes as the test wrote them. The stream is a
        // temporary, so it is flushed and closed at the end of this statement, before the name
        // reaches a reader.
        std::ofstream(name, std::ios::binary) << bytes;
        return name;
    }

    // A duration of 0 stands for a video of unknown length: nothing is then counted as after it.
    // The offset moves the start later, so video(60, 30) covers 12:00:30 to 12:01:30.
    static VideoAlignment video(double durationSeconds = 0, double offsetSeconds = 0)
    {
        return {noon, durationSeconds, offsetSeconds};
    }

    fs::path folder;
    // Numbers the logs within one test, from log1.txt on, so that a second write() does not
    // replace the first file.
    int files = 0;
};

TEST_F(LogImportTest, CopesWithWhatRealLogFilesHold)
{
    // A BOM, CRLF and lone CR line ends, blank lines, binary junk, a 10 MB line, a duplicate,
    // time going backwards once (and staying behind), lines with no time, no last line end.
    std::string log = "\xEF\xBB\xBF";
    log += "2026-12-31T12:00:10Z BB>APRS:>second\r\n";
    log += "\r\n   \r\n";
    log += "2026-12-31T12:00:05Z AA>APRS:>first\r\n";  // backwards
    log += "2026-12-31T12:00:07Z CC>APRS:>between\r";  // later than the one before: no reversal
    // The length is given because the first byte is a NUL, which would otherwise end the string at
    // once. Eleven bytes are written out; the twelfth is the literal's closing NUL, which falls
    // after the line feed and so begins the very long line below.
    log += std::string("\x00\x01\x02\xff\xfe junk\n", 12);
    log += std::string(10 * 1024 * 1024, 'x') + "\n";
    log += "2026-12-31T12:00:10Z BB>APRS:>second\n";  // duplicate
    log += "2026-12-31T12:00:10Z BB>APRS:>same time, other packet\n";
    log += "N0CALL>APRS:>no time\n";
    log += "2026-12-31T12:00:20Z DD>APRS:>last";
    const std::string name = write(log);

    const LogImportResult imported = importLog(name, LogTimes{}, video(), {});
    ASSERT_TRUE(imported.ok) << imported.message;
    const Recording& recording = imported.recording;
    // Six packets less one duplicate. Entries are numbered from 1 and stand in time order; the two
    // at 10 s share a time but differ in text, so both stay, in the order of the file.
    ASSERT_EQ(recording.entryCount(), 5u);
    EXPECT_EQ(recording.entry(1), (RecordingEntry{5, "AA>APRS:>first"}));
    EXPECT_EQ(recording.entry(2), (RecordingEntry{7, "CC>APRS:>between"}));
    EXPECT_EQ(recording.entry(3), (RecordingEntry{10, "BB>APRS:>second"}));
    EXPECT_EQ(recording.entry(4), (RecordingEntry{10, "BB>APRS:>same time, other packet"}));
    EXPECT_EQ(recording.entry(5), (RecordingEntry{20, "DD>APRS:>last"}));
    EXPECT_EQ(recording.videoStart(), noon);
    EXPECT_TRUE(recording.hasUnsavedEntries());

    const LogCounts& counts = imported.counts;
    // Counted before duplicates are dropped, hence 6 here and 5 inside the video.
    EXPECT_EQ(counts.packets, 6u);
    EXPECT_EQ(counts.duplicates, 1u);
    // A reversal is a step back from the packet just before, not from the latest time so far. The
    // times run 10, 5, 7, 10, 10, 20: the step from 10 to 5 counts, while 7 is still behind 10 but
    // does not.
    EXPECT_EQ(counts.reversals, 1u);
    EXPECT_EQ(counts.withoutTime, 2u);  // the junk and the bare line
    EXPECT_EQ(counts.tooLong, 1u);
    EXPECT_EQ(imported.window.inside, 5u);
    EXPECT_EQ(importSummary(counts, imported.window),
              "5 packets inside the video; left out: 1 duplicate, 2 lines without a recognisable "
              "time, 1 line longer than 64 KiB; the log's time went backwards 1 time (entries "
              "put in time order).");

    // The scan the dialog shows agrees, and each packet's line can be read again.
    const LogScan scan = scanLog(name, LogTimes{}, {});
    ASSERT_TRUE(scan.ok);
    EXPECT_EQ(scan.counts.duplicates, 1u);
    ASSERT_EQ(scan.packets.size(), 5u);
    EXPECT_EQ(scan.packets.front().utcMillis, noon + 5000);
    EXPECT_EQ(scan.packets.back().utcMillis, noon + 20000);
    // scan.packets counts from 0 and is in time order, so element 0 is the AA line although BB
    // comes first in the file. The offset, not the index, is what leads back to the right line.
    EXPECT_EQ(packetAt(name, false, scan.packets[0].fileOffset, LogTimes{}), "AA>APRS:>first");
    EXPECT_EQ(packetAt(name, false, scan.packets[4].fileOffset, LogTimes{}), "DD>APRS:>last");
}

TEST_F(LogImportTest, LinesAcrossTheReadsComeThroughWhole)
{
    // Some 5 MB of lines of varying length, so that lines and CR LF pairs straddle the
    // places where the file is read in pieces.
    std::string log;
    std::vector<std::string> packets;
    for (int i = 0; i < 80000; ++i) {
        packets.push_back("N" + std::to_string(i) + ">APRS:>" +
                          std::string(std::size_t(i % 53), 'x'));
        // Adding 100 keeps the fraction at three digits, 100 to 999. It starts over every 900
        // lines, so time also runs backwards many times in this log.
        log += "2026-12-31T12:00:00." + std::to_string(100 + i % 900) + "Z " + packets.back() +
               (i % 2 ? "\r\n" : "\n");
    }
    const std::string name = write(log);
    const LogImportResult imported = importLog(name, LogTimes{}, video(), {});
    ASSERT_TRUE(imported.ok);
    // The running number in each packet makes all of them different, so none may be lost as a
    // duplicate. A line cut in two would leave a tail without a time, which the sum below would
    // show.
    EXPECT_EQ(imported.counts.packets, packets.size());
    EXPECT_EQ(imported.counts.withoutTime + imported.counts.notPackets + imported.counts.tooLong,
              0u);
    ASSERT_EQ(imported.recording.entryCount(), packets.size());
    // Import sorts by time, which changes the order of the lines, so the texts are compared as a
    // multiset: order is ignored, but a lost or doubled line still shows.
    std::multiset<std::string> lines;
    for (std::size_t i = 1; i <= imported.recording.entryCount(); ++i)
        lines.insert(imported.recording.entry(i).line);
    EXPECT_EQ(lines, std::multiset<std::string>(packets.begin(), packets.end()));

    const LogScan scan = scanLog(name, LogTimes{}, {});
    ASSERT_EQ(scan.packets.size(), packets.size());
    // A sample of 825 packets is enough to test offsets all over the file without 80000 separate
    // look-ups.
    for (std::size_t i = 0; i < scan.packets.size(); i += 97)
        ASSERT_TRUE(lines.contains(packetAt(name, false, scan.packets[i].fileOffset, LogTimes{})))
            << i;
}

TEST_F(LogImportTest, LeavesOutAndCountsWhatFallsOutsideTheVideo)
{
    const std::string name = write("2026-12-31 11:59:59.999 R AA>APRS:>before\n"
                                   "2026-12-31 12:00:00.000 R BB>APRS:>at the start\n"
                                   "2026-12-31 12:00:30.000 R CC>APRS:>inside\n"
                                   "2026-12-31 12:01:00.000 R DD>APRS:>at the end\n"
                                   "2026-12-31 12:01:00.001 R EE>APRS:>after\n");
    const LogImportResult imported = importLog(name, LogTimes{}, video(60), {});
    ASSERT_TRUE(imported.ok);
    EXPECT_EQ(imported.window.beforeVideo, 1u);
    EXPECT_EQ(imported.window.afterVideo, 1u);
    // Both ends belong to the video: the packets at exactly 0 s and 60 s are kept, and those one
    // millisecond outside are not.
    EXPECT_EQ(imported.window.inside, 3u);
    ASSERT_EQ(imported.recording.entryCount(), 3u);
    EXPECT_EQ(imported.recording.entry(1).position, 0);
    EXPECT_EQ(imported.recording.entry(3).position, 60);

    // The scan is made without a video; the alignment comes in at window(). One scan can therefore
    // be counted against several alignments, as the shifted one below shows.
    const LogScan scan = scanLog(name, LogTimes{}, {});
    const WindowCounts window = scan.window(video(60));
    EXPECT_EQ(window.beforeVideo, 1u);
    EXPECT_EQ(window.inside, 3u);
    EXPECT_EQ(window.afterVideo, 1u);

    // The camera's clock was 30 s behind: the video started 30 s later than it says.
    const LogImportResult shifted = importLog(name, LogTimes{}, video(60, 30), {});
    // With the start at 12:00:30 the 12:00:00 packet falls out too, while the one at 12:01:00.001
    // now lies inside, at 30.001 s.
    EXPECT_EQ(shifted.window.beforeVideo, 2u);
    EXPECT_EQ(shifted.window.inside, 3u);
    EXPECT_EQ(shifted.recording.entry(1), (RecordingEntry{0, "CC>APRS:>inside"}));
    EXPECT_EQ(shifted.recording.videoStart(), noon + 30000);
    EXPECT_EQ(scan.window(video(60, 30)).inside, 3u);
}

TEST_F(LogImportTest, CrossesMidnightAndTheYearOnTheLocalClock)
{
    const std::string name = write("2026-12-31 23:59:58 R AA>APRS:>old year\n"
                                   "2027-01-01 00:00:01 R BB>APRS:>new year\n");
    // The offset is in minutes, so -300 is five hours behind UTC. LogTimes holds a pointer to the
    // zone, which must outlive the import.
    const FixedOffsetZone newYork(-300);
    // The video started at 23:59:50 New York time, 04:59:50 UTC on New Year's Day.
    const VideoAlignment start{1798779590000, 0, 0};
    const LogImportResult local = importLog(name, LogTimes{true, &newYork}, start, {});
    ASSERT_EQ(local.recording.entryCount(), 2u);
    EXPECT_EQ(local.recording.entry(1).position, 8);
    EXPECT_EQ(local.recording.entry(2).position, 11);
    // Read as UTC the same lines lie hours before that video.
    const LogImportResult utc = importLog(name, LogTimes{}, start, {});
    EXPECT_EQ(utc.recording.entryCount(), 0u);
    EXPECT_EQ(utc.window.beforeVideo, 2u);
}

TEST_F(LogImportTest, ReadsADireWolfLogAndCountsRowsWithoutPosition)
{
    const std::string name = write(
        "\xEF\xBB\xBF"
        "chan,utime,isotime,source,heard,level,error,dti,name,symbol,latitude,longitude,speed,"
        "course,altitude,frequency,offset,tone,system,status,telemetry,comment\r\n"
        "0,1798718405,2026-12-31T12:00:05Z,N0CALL,N0CALL,50(26/25),0,!,N0CALL,/>,49.5,-72.5,,"
        ",,,,,,,,on the road\r\n"
        "0,1798718406,2026-12-31T12:00:06Z,N0CALL,N0CALL,50(26/25),0,>,N0CALL,/ ,,,,,,,,,,,,"
        "status only\r\n");
    const LogImportResult imported = importLog(name, LogTimes{}, video(), {});
    ASSERT_TRUE(imported.ok);
    // The status row has empty coordinate columns, so no position line can be built from it; it is
    // counted rather than imported.
    EXPECT_EQ(imported.counts.withoutPosition, 1u);
    ASSERT_EQ(imported.recording.entryCount(), 1u);
    EXPECT_EQ(imported.recording.entry(1),
              (RecordingEntry{5, "N0CALL>APRS:!4930.00N/07230.00W>on the road"}));
    const LogScan scan = scanLog(name, LogTimes{}, {});
    ASSERT_TRUE(scan.direWolfCsv);
    ASSERT_EQ(scan.packets.size(), 1u);
    // With true, the row at the offset is rebuilt as a monitor line, the same text that the import
    // stored, instead of being returned as it stands in the file.
    EXPECT_EQ(packetAt(name, true, scan.packets[0].fileOffset, LogTimes{}),
              "N0CALL>APRS:!4930.00N/07230.00W>on the road");
}

TEST_F(LogImportTest, ACancelledOrUnreadableLogGivesNoRecording)
{
    std::string log;
    // Close to 4 MB, so that progress is reported at least twice before the end is reached.
    for (int i = 0; i < 100000; ++i)
        log += "2026-12-31T12:00:00Z N0CALL>APRS:>" + std::to_string(i) + "\n";
    const std::string name = write(log);
    int calls = 0;
    const LogImportResult cancelled =
        importLog(name, LogTimes{}, video(), [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_LE(done, total);
            // The first call returns true and the second false. That calls ends at 2 shows that
            // the import stops there, and the packets read so far are not handed out.
            return ++calls < 2;
        });
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.recording.entryCount(), 0u);
    EXPECT_EQ(calls, 2);

    const LogImportResult missing =
        importLog((folder / "absent.log").string(), LogTimes{}, video(), {});
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.cancelled);
    EXPECT_NE(missing.message.find("absent.log"), std::string::npos) << missing.message;
    const LogScan folderScan = scanLog(folder.string(), LogTimes{}, {});
    EXPECT_FALSE(folderScan.ok);
    EXPECT_NE(folderScan.message.find("not a regular file"), std::string::npos);
}

TEST_F(LogImportTest, TheImportedRecordingKeepsItsVideoStartThroughTheFile)
{
    const std::string name = write("2026-12-31T12:00:01.250Z N0CALL>APRS:>x\n");
    const LogImportResult imported = importLog(name, LogTimes{}, video(0, 0.5), {});
    // Saving works on a copy, which leaves the imported recording as it was for the comparison at
    // the end. The packet lies at 1.25 - 0.5 = 0.75 s, a value that binary floating point holds
    // exactly.
    Recording recording = imported.recording;
    const std::string file = (folder / "take.vrx").string();
    ASSERT_TRUE(SaveRecording(recording, file).ok);
    Recording loaded;
    ASSERT_TRUE(LoadRecording(loaded, file).ok);
    EXPECT_EQ(loaded.videoStart(), noon + 500);
    EXPECT_EQ(loaded.entries(), imported.recording.entries());
}

}  // namespace
