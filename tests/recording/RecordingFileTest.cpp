/*
 * Checks how a Recording is written to and read from its file, from the text format up to errors
 * of the file system. The format tests call formatRecording() and parseRecording() on strings; the
 * others use SaveRecording() and LoadRecording() in a temporary folder made for the test. A
 * successful save or load also sets the recording's file name and clears its unsaved state, while
 * a failed one must leave the recording as it was. Reference files hold the format steady byte for
 * byte.
 */
#include "recording/RecordingFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;
using testing::HasSubstr;

// GoogleTest finds this by the namespace of RecordingEntry, so it has to stand outside the unnamed
// namespace below. The line is printed as a quoted string, which makes carriage returns and line
// feeds visible in a failure.
void PrintTo(const RecordingEntry& entry, std::ostream* out)
{
    *out << '{' << entry.position << ", " << testing::PrintToString(entry.line) << '}';
}

namespace {

// Binary mode, because the tests compare the exact CR and LF bytes. A missing file reads as an
// empty string.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file when the next call opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

class RecordingFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() replaces the X characters in the string itself, so `pattern` holds the real
        // folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "vistrel-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Names in the folder other than `expected`: leftovers of a save.
    std::vector<std::string> namesIn(const fs::path& dir) const
    {
        // Collects the name of everything in the folder, in whatever order the system lists it.
        // The callers expect a single name, so the order does not matter to them.
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(dir))
            names.push_back(item.path().filename().string());
        return names;
    }

    fs::path folder;
};

Recording sampleRecording()
{
    Recording recording;
    recording.append(0, "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234");
    recording.append(0.04, "N1CALL-9>APRS,WIDE1-1,WIDE2-1:=4903.80N/07201.00W-a, b,, c,");
    // An empty line is a valid entry and has to survive the file like the others.
    recording.append(83.279, "");
    // The position has more digits than a stream prints by default, so a plain stream output would
    // lose some. The literal is split after \xb0 because C is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    recording.append(1234.5678901234567, std::string("N3CALL>APRS:>Temp 20\xb0"
                                                     "C\nnext",
                                                     25));
    return recording;
}

TEST(RecordingFormatTest, WritesPositionCommaLineAndCrLfWithADecimalPointInAnyLocale)
{
    Recording recording;
    recording.append(12.5, "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W-");
    recording.append(14.75, "N0CALL>APRS:>Back");
    recording.append(83.279, "N1CALL>APRS:>x");
    const std::string expected = "12.5,N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W-\r\n"
                                 "14.75,N0CALL>APRS:>Back\r\n"
                                 "83.279,N1CALL>APRS:>x\r\n";
    EXPECT_EQ(formatRecording(recording), expected);

    // The test main takes the locale from the environment; this pins a decimal-comma one.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 not generated";
    // With a decimal comma the first record would begin \"12,5,\", and since the first comma ends
    // the position it would read back as 12 with a line starting with 5. Writing and reading both
    // run under this locale for that reason.
    const std::string german = formatRecording(recording);
    const ParsedRecording back = parseRecording(german);
    // Restored before the checks, so a failing one cannot leave the German locale to later tests.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(german, expected);
    ASSERT_EQ(back.entries.size(), 3u);
    EXPECT_EQ(back.entries[2].position, 83.279);

    EXPECT_EQ(formatRecording(Recording()), "");
}

struct ParseCase {
    const char* name;
    std::string bytes;
    // Holds just the records that were read. Unlike Recording::entries(), the parser's list has no
    // empty entry at the front.
    std::vector<RecordingEntry> entries;
    std::size_t skipped;
};

class RecordingParseTest : public testing::TestWithParam<ParseCase> { };

// A carriage return ends a record and takes one line feed after it along. In
// \"1,a\\nb\\r\\n\\n2,c\" the first line feed is therefore text of entry 1, the second belongs to
// the record's end, and the third starts a record whose position is not a number, which is
// skipped.
TEST_P(RecordingParseTest, ReadsRecordsAndCountsTheBadOnes)
{
    const ParsedRecording parsed = parseRecording(GetParam().bytes);
    EXPECT_EQ(parsed.entries, GetParam().entries);
    EXPECT_EQ(parsed.skippedRecords, GetParam().skipped);
}

// The text before the first comma has to be a finite number from its first to its last character:
// a space on either side, a plus sign, nan, inf or 1.5.1 makes the record count as skipped. An
// empty record counts too, but the end of the file after a final CR LF does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingParseTest,
    testing::Values(
        ParseCase{"Empty", "", {}, 0},
        ParseCase{"LastRecordWithoutCrLf", "1,a\r\n2.5,b", {{1, "a"}, {2.5, "b"}}, 0},
        ParseCase{"CrAloneEndsARecord", "1,a\r2,b\r", {{1, "a"}, {2, "b"}}, 0},
        ParseCase{"OnlyTheFirstCommaSeparates", "7,a,b,,c,\r\n", {{7, "a,b,,c,"}}, 0},
        ParseCase{"LineFeedInsideIsText", "1,a\nb\r\n\n2,c", {{1, "a\nb"}}, 1},
        ParseCase{"EmptyLine", "3,\r\n", {{3, ""}}, 0},
        ParseCase{"NegativeAndExponent", "-0.5,a\r\n1e3,b\r\n", {{-0.5, "a"}, {1000, "b"}}, 0},
        ParseCase{"WithoutComma", "no comma here\r\n1,a\r\n", {{1, "a"}}, 1},
        ParseCase{"EmptyRecord", "\r\n1,a\r\n\r\n", {{1, "a"}}, 2},
        ParseCase{"NotANumberBeforeTheComma",
                  "x,a\r\n,b\r\nnan,c\r\ninf,d\r\n 2,e\r\n+2,f\r\n2 ,g\r\n1.5.1,h\r\n4,ok",
                  {{4, "ok"}},
                  8}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST_F(RecordingFileTest, SaveThenLoadGivesTheSameEntries)
{
    Recording original = sampleRecording();
    const RecordingFileResult saved = SaveRecording(original, path("a.vrx"));
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_EQ(saved.message, "");
    EXPECT_FALSE(original.hasUnsavedEntries());
    EXPECT_EQ(original.fileName(), path("a.vrx"));

    Recording loaded;
    // Something for the load to replace; if loading appended, this entry would still be there.
    loaded.append(99, "replaced by the load");
    const RecordingFileResult result = LoadRecording(loaded, path("a.vrx"));
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(loaded.entries(), original.entries());
    EXPECT_EQ(loaded.entry(0), RecordingEntry{});
    EXPECT_EQ(loaded.fileName(), path("a.vrx"));
    EXPECT_FALSE(loaded.hasUnsavedEntries());
    // The saved file is the one name in the folder, so the save left no temporary file beside it.
    EXPECT_THAT(namesIn(folder), testing::ElementsAre("a.vrx"));
}

TEST_F(RecordingFileTest, EmptyRecordingGivesAnEmptyFileThatLoadsEmpty)
{
    Recording empty;
    // The file starts with content, so a size of 0 shows that saving an empty recording really
    // replaced it.
    writeBytes(path("old.vrx"), "1,old\r\n");
    ASSERT_TRUE(SaveRecording(empty, path("old.vrx")).ok);
    EXPECT_EQ(fs::file_size(path("old.vrx")), 0u);

    Recording loaded = sampleRecording();
    ASSERT_TRUE(LoadRecording(loaded, path("old.vrx")).ok);
    EXPECT_EQ(loaded.entryCount(), 0u);
}

TEST_F(RecordingFileTest, GoldenFileReadsBackAndWritesTheSameBytes)
{
    const std::string golden = std::string(VISTREL_TEST_DATA) + "/recording-golden.vrx";
    Recording recording;
    const RecordingFileResult loaded = LoadRecording(recording, golden);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.message, "");
    ASSERT_EQ(recording.entryCount(), 9u);
    EXPECT_EQ(recording.entry(2).line,
              "N1CALL-9>APRS,WIDE1-1,WIDE2-1:=4903.80N/07201.00W-moving, with, commas");
    EXPECT_EQ(recording.entry(5).position, 83.279);
    EXPECT_EQ(recording.entry(9).line, "N3CALL>APRS:>Temp 20\xb0"
                                       "C\nsecond half after a line feed");

    ASSERT_TRUE(SaveRecording(recording, path("again.vrx")).ok);
    // Comparing bytes catches changes that a second load would hide, such as another way of
    // writing the same number.
    EXPECT_EQ(readBytes(path("again.vrx")), readBytes(golden));
}

TEST_F(RecordingFileTest, TheVideoStartRoundTripsAndAFileWithoutItLoadsAsBefore)
{
    const std::string golden = std::string(VISTREL_TEST_DATA) + "/recording-video-start.vrx";
    Recording recording;
    const RecordingFileResult loaded = LoadRecording(recording, golden);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.message, "");
    // In milliseconds, so the last three digits are the 250 ms of the start.
    EXPECT_EQ(recording.videoStart(), 1798718400250);  // 2026-12-31T12:00:00.250Z
    ASSERT_EQ(recording.entryCount(), 2u);
    EXPECT_EQ(recording.entry(2), (RecordingEntry{61.25, "N1CALL>APRS:>status, with a comma"}));
    ASSERT_TRUE(SaveRecording(recording, path("again.vrx")).ok);
    EXPECT_EQ(readBytes(path("again.vrx")), readBytes(golden));

    // Loading a file without it forgets the start the recording had.
    ASSERT_TRUE(
        LoadRecording(recording, std::string(VISTREL_TEST_DATA) + "/recording-golden.vrx").ok);
    EXPECT_FALSE(recording.videoStart());
    // A damaged start record is skipped like any record without a number, as a reader that
    // does not know the record skips it.
    writeBytes(path("damaged.vrx"), "#video-start yesterday\r\n1,a\r\n");
    const RecordingFileResult damaged = LoadRecording(recording, path("damaged.vrx"));
    EXPECT_THAT(damaged.message, HasSubstr("1 record of"));
    EXPECT_FALSE(recording.videoStart());
    // entries() includes the empty entry 0 in front of the one that was loaded.
    EXPECT_EQ(recording.entries(), (std::vector<RecordingEntry>{{0, ""}, {1, "a"}}));
}

TEST_F(RecordingFileTest, LoadReportsSkippedRecordsAndKeepsTheGoodOnes)
{
    writeBytes(path("mixed.vrx"), "1,a\r\ngarbage\r\nx,b\r\n2,c");
    Recording recording;
    const RecordingFileResult result = LoadRecording(recording, path("mixed.vrx"));
    ASSERT_TRUE(result.ok);
    // Skipped records do not fail the load: the result is ok and the message carries the count.
    // Here they are the record without a comma and the one with x as its position.
    EXPECT_THAT(result.message,
                HasSubstr("2 records of \"" + path("mixed.vrx") + "\" were skipped"));
    EXPECT_EQ(recording.entries(), (std::vector<RecordingEntry>{{0, ""}, {1, "a"}, {2, "c"}}));
}

TEST_F(RecordingFileTest, LineWithACarriageReturnIsSavedWithAWarning)
{
    Recording recording;
    recording.append(1, "A\rB");
    const RecordingFileResult result = SaveRecording(recording, path("cr.vrx"));
    ASSERT_TRUE(result.ok);
    // The carriage return would end the record on reading: this file gives an entry \"A\" at 1 s
    // and a record \"B\" without a comma, which is skipped. The save still succeeds, so the
    // message is where the caller learns of it.
    EXPECT_THAT(result.message, HasSubstr("1 recorded line holds a carriage return"));
    EXPECT_EQ(readBytes(path("cr.vrx")), "1,A\rB\r\n");
}

// Each failure must be one that root cannot override: the tests run as root, for whom
// folder permissions are no obstacle.
enum class SaveFailure { ParentIsAFile, TargetIsAFolder, FileSizeLimit };

class SaveFailureTest : public RecordingFileTest,
                        public testing::WithParamInterface<SaveFailure> { };

TEST_P(SaveFailureTest, ReportsTheErrorAndLeavesThePreviousFileAndTheRecordingAlone)
{
    const std::string previous = "5,previous content\r\n";
    std::string target;
    switch (GetParam()) {
    case SaveFailure::ParentIsAFile:
        writeBytes(path("plain"), previous);
        // A path that goes through a plain file cannot be opened, whoever runs the test.
        target = path("plain") + "/rec.vrx";
        break;
    case SaveFailure::TargetIsAFolder:
        fs::create_directory(path("rec.vrx"));
        target = path("rec.vrx");
        break;
    case SaveFailure::FileSizeLimit:
        writeBytes(path("rec.vrx"), previous);
        target = path("rec.vrx");
        break;
    }

    Recording recording = sampleRecording();
    RecordingFileResult result;
    if (GetParam() == SaveFailure::FileSizeLimit) {
        // Writes past 64 bytes fail with EFBIG instead of raising SIGXFSZ.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Lowers just the soft limit and keeps the hard one, so the process may raise it again
        // afterwards.
        small.rlim_cur = 64;
        // Set before the limit, since with the signal's default action the first write beyond it
        // would end the test program.
        auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        result = SaveRecording(recording, target);
        // The limit holds for the whole process, including test output sent to a file, so it is
        // lifted before the results are checked.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        // If the text fitted into 64 bytes the save would succeed and the case would test nothing.
        ASSERT_GT(formatRecording(recording).size(), 64u);
    } else {
        result = SaveRecording(recording, target);
    }

    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.message, HasSubstr("could not be saved to \"" + target + "\": "));
    if (GetParam() == SaveFailure::FileSizeLimit) {
        EXPECT_THAT(result.message, HasSubstr("The file there is unchanged."));
        // The old content must still be there in full, although the save had started writing
        // before it failed.
        EXPECT_EQ(readBytes(target), previous);
    }
    if (GetParam() == SaveFailure::ParentIsAFile) {
        EXPECT_EQ(readBytes(path("plain")), previous);
    }
    if (GetParam() == SaveFailure::TargetIsAFolder) {
        EXPECT_TRUE(fs::is_empty(target));
    }
    // The one name is what the case itself created: the plain file, the folder or the earlier
    // recording.
    EXPECT_EQ(namesIn(folder).size(), 1u) << "no temporary file left behind";
    // A failed save must not mark the entries as saved or take over the file name, or the user
    // could lose them without being asked.
    EXPECT_TRUE(recording.hasUnsavedEntries());
    EXPECT_EQ(recording.fileName(), "");
    EXPECT_EQ(recording.entries(), sampleRecording().entries());
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFailureTest,
                         testing::Values(SaveFailure::ParentIsAFile, SaveFailure::TargetIsAFolder,
                                         SaveFailure::FileSizeLimit));

TEST_F(RecordingFileTest, FileThatCannotBeReadLeavesTheRecordingAsItWas)
{
    fs::create_directory(path("folder.vrx"));
    // A missing file, a folder and an empty name all have to fail and have the name quoted in the
    // message.
    for (const std::string& name : {path("missing.vrx"), path("folder.vrx"), std::string()}) {
        // Made anew for each name, so a recording changed by one failed load could not hide in the
        // next round.
        Recording recording = sampleRecording();
        const RecordingFileResult result = LoadRecording(recording, name);
        EXPECT_FALSE(result.ok) << name;
        EXPECT_THAT(result.message, HasSubstr("could not be loaded from \"" + name + "\""));
        EXPECT_EQ(recording.entries(), sampleRecording().entries());
        EXPECT_TRUE(recording.hasUnsavedEntries());
        EXPECT_EQ(recording.fileName(), "");
    }
}

}  // namespace
