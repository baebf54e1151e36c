/*
 * Turns recordings into GPX tracks and SRT subtitles and checks the text that results. A shared
 * sample goes through tracksGpx() and subtitlesSrt() and is compared byte for byte with reference
 * files, while small recordings made inside a test pin where cues start and end. The last test
 * gives such text to writeFileAtomically() and checks its error messages and what is left in the
 * folder.
 */
#include "recording/RecordingExport.h"

#include "recording/Recording.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

// Binary mode keeps the line ends as they are. A file that cannot be opened gives an empty string,
// so tests that read a reference check for that before they compare.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two stations moving, an object whose name and comment need escaping, a weather station, a
// status without a position (no track, no cue), and a line recorded after a step back of the
// video; three of them with a comment.
Recording sampleRecording()
{
    Recording recording;
    // The entries stand in order of arrival: positions rise to 7, fall back to 3 and end at 21.
    // Three reference files depend on these lines, so a change here means changing those as well.
    recording.replace({
        {1, "N0CALL-9>APRS,WIDE2-1:!4903.50N/07201.75W>045/030/A=001200"},
        {2.5, "KD0ABC>APRS,WIDE1-1:;A&B<\"x\"  *092311z4903.70N/07203.00W>315/012Camp & \"fire\""},
        {4, "N0CALL-9>APRS:>status only"},
        {5.5, "WX1ABC>APRS:@092313z4902.00N/07203.00W_220/004g005t073r000p000P000h50b09900"},
        {7, "N0CALL-9>APRS,WIDE2-1:!4904.30N/07200.55W>045/034/A=001240Going home"},
        {3, "N1CALL>APRS:=5130.00S/00007.50E-recorded again after a step back"},
        {21, "N1CALL>APRS:=5131.00S/00007.50E-"},
    });
    return recording;
}

struct GoldenCase {
    const char* file;
    std::string (*write)(const Recording&);
};

class ExportGoldenTest : public testing::TestWithParam<GoldenCase> { };

TEST_P(ExportGoldenTest, WritesTheReferenceBytes)
{
    const std::string written = GetParam().write(sampleRecording());
    const std::string expected =
        readFile(std::filesystem::path(VISTREL_TEST_DATA) / GetParam().file);
    ASSERT_FALSE(expected.empty()) << GetParam().file;
    EXPECT_EQ(written, expected);
    // Every byte printable ASCII or a line end: valid UTF-8 in any reader.
    for (char c : written)
        EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127)) << int(static_cast<unsigned char>(c));
}

INSTANTIATE_TEST_SUITE_P(Files, ExportGoldenTest,
                         testing::Values(GoldenCase{"recording-tracks.gpx", tracksGpx},
                                         GoldenCase{"recording-subtitles.srt",
                                                    [](const Recording& recording) {
                                                        // subtitlesSrt() can also be given the video's end.
                                                        // The lambda makes the call without it and, having
                                                        // no captures, converts to the plain function
                                                        // pointer that GoldenCase holds.
                                                        return subtitlesSrt(recording);
                                                    }}),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                             // A test name cannot hold the hyphen and the dot of the file name, so
                             // the case is named after its format.
                             return std::string(info.param.file).find("gpx") != std::string::npos
                                        ? std::string("Gpx")
                                        : std::string("Srt");
                         });

TEST(ExportTracks, PointsCarryTheirRealTimeAndAltitudeWhenTheVideoStartIsKnown)
{
    Recording recording = sampleRecording();
    // Milliseconds since the Unix epoch; the entry at 2.5 s therefore belongs to 12:00:02.5Z.
    recording.setVideoStart(1798718400000);  // 2026-12-31T12:00:00Z
    const std::string expected =
        readFile(std::filesystem::path(VISTREL_TEST_DATA) / "recording-tracks-timed.gpx");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(tracksGpx(recording), expected);
    // Subtitles keep the video's timing.
    EXPECT_EQ(subtitlesSrt(recording), subtitlesSrt(sampleRecording()));
}

TEST(ExportCues, ACueLastsUntilTheNextLaterCueOrFiveSeconds)
{
    Recording recording;
    recording.replace({{10, "AA>APRS:!4903.50N/07201.75W>"},
                       {10, "BB>APRS:!4903.50N/07201.75W>"},
                       {12.25, "AA>APRS:!4903.50N/07201.75W>"},
                       {100, "AA>APRS:!4903.50N/07201.75W>"}});
    // The two cues at 10 do not cut each other short, because just a later start ends a cue: both
    // last until 12.25. The next cue is followed at 100, too far away, so it ends after five
    // seconds at 17.25, and the last one ends at 105.
    const std::string srt = subtitlesSrt(recording);
    EXPECT_NE(srt.find("1\n00:00:10,000 --> 00:00:12,250\nAA: "), std::string::npos) << srt;
    EXPECT_NE(srt.find("2\n00:00:10,000 --> 00:00:12,250\nBB: "), std::string::npos) << srt;
    EXPECT_NE(srt.find("3\n00:00:12,250 --> 00:00:17,250\nAA: "), std::string::npos) << srt;
    EXPECT_NE(srt.find("4\n00:01:40,000 --> 00:01:45,000\nAA: "), std::string::npos) << srt;
}

TEST(ExportCues, NoCueStartsAtOrRunsPastTheVideosEnd)
{
    // A recording made before recording stopped with its video can hold lines at its end.
    Recording recording;
    recording.replace({{1, "AA>APRS:!4903.50N/07201.75W>"},
                       {6.5, "BB>APRS:!4903.50N/07201.75W>"},
                       {8, "AA>APRS:!4904.50N/07201.75W>"},
                       {8, "BB>APRS:!4904.50N/07201.75W>"}});
    // With the end at 8, the cue at 1 gets its full five seconds and ends at 6, before the next
    // one at 6.5. That one would last until 11.5 but is cut at 8, and the two entries at 8 give no
    // cue.
    const std::string srt = subtitlesSrt(recording, 8);
    EXPECT_NE(srt.find("1\n00:00:01,000 --> 00:00:06,000\nAA: "), std::string::npos) << srt;
    EXPECT_NE(srt.find("2\n00:00:06,500 --> 00:00:08,000\nBB: "), std::string::npos) << srt;
    EXPECT_EQ(srt.find("\n3\n"), std::string::npos) << srt;
    EXPECT_EQ(srt.find("00:00:08,000 -->"), std::string::npos) << srt;
}

TEST(ExportFile, AFileThatCannotBeWrittenIsReportedAndLeavesNothingBehind)
{
    // mkdtemp() writes the final name into this array, so it has to be a modifiable one and not a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/vistrel-export-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder(folderTemplate);
    const struct {
        // The message must quote this name exactly as it was passed in, followed by the reason.
        std::string name;
        std::string reason;  // the system's own words, in its language
    } cases[] = {
        {(folder / "missing" / "tracks.gpx").string(), std::generic_category().message(ENOENT)},
        {folder.string(), "it is a folder"},
    };
    for (const auto& c : cases) {
        const RecordingFileResult result =
            writeFileAtomically(c.name, tracksGpx(sampleRecording()), "The tracks");
        EXPECT_FALSE(result.ok);
        EXPECT_NE(
            result.message.find("The tracks could not be saved to \"" + c.name + "\": " + c.reason),
            std::string::npos)
            << result.message;
    }
    // Counts what is in the folder after both failures; a temporary file left there would make it
    // more than 0.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              0);

    const std::string target = (folder / "cues.srt").string();
    ASSERT_TRUE(writeFileAtomically(target, "1\n", "The subtitles").ok);
    EXPECT_EQ(readFile(target), "1\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
