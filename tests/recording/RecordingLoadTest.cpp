// A load read away from the window: the file and its replay index made whole or not at all,
// and a recording control that takes a load only when it is complete.

#include "recording/RecordingLoad.h"

#include "FakeMediaClock.h"
#include "base/LocaleTexts.h"
#include "pipeline/PacketPipeline.h"
#include "recording/RecordingControl.h"
#include "support/FixedClock.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string stationLine(int station, int minutes)
{
    return "S" + std::to_string(station) + ">APRS:!49" + std::to_string(10 + minutes % 50) +
           ".50N/07201.75W>";
}

// `count` records from `stations` stations, a second apart, each station moving.
std::string recordingText(int count, int stations)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(i) + "," + stationLine(i % stations, i / stations) + "\r\n";
    return text;
}

std::vector<std::string> texts(const std::vector<PipelineLine>& lines)
{
    std::vector<std::string> result;
    for (const PipelineLine& line : lines)
        result.push_back(line.line + (line.moved ? " (moved)" : ""));
    return result;
}

class RecordingLoadTest : public testing::Test {
protected:
    std::string file(const char* name, const std::string& content)
    {
        const std::string path = folder.path() + "/" + name;
        writeFile(path, content);
        return path;
    }

    TemporaryFolder folder;
    FixedClock clock;
    EnglishUsLocaleTexts locale;
    PacketPipeline pipeline{clock, locale, 300};
    FakeMediaClock media;
    RecordingControl control{media, pipeline};
};

TEST_F(RecordingLoadTest, BadRecordsAreSkippedAndTheIndexIsTheOneALoadHereBuilds)
{
    const std::string path =
        file("mixed.vrx", "1," + stationLine(1, 0) + "\r\nno comma\r\n2.5," + stationLine(2, 0) +
                              "\r\nx," + stationLine(3, 0) + "\r\n4," + stationLine(1, 1) + "\r\n");
    LoadedRecording loaded =
        readRecordingForReplay(path, [](std::uint64_t, std::uint64_t) { return true; });
    ASSERT_TRUE(loaded.result.ok);
    EXPECT_FALSE(loaded.cancelled);
    EXPECT_EQ(loaded.result.message, "2 records of \"" + path +
                                         "\" were skipped: a record needs a number, a comma "
                                         "and the line.");
    ASSERT_EQ(loaded.recording.entryCount(), 3u);

    ReplayIndex here;
    here.assign(loaded.recording);
    EXPECT_EQ(loaded.index.size(), here.size());
    EXPECT_EQ(loaded.index.stationCount(), 2u);
    for (double position : {0.0, 2.5, 3.0, 4.0}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(texts(loaded.index.linesUpTo(loaded.recording, position)),
                  texts(here.linesUpTo(loaded.recording, position)));
        EXPECT_EQ(loaded.index.countUpTo(position), here.countUpTo(position));
    }
    EXPECT_EQ(texts(loaded.index.linesUpTo(loaded.recording, 4)),
              (std::vector<std::string>{stationLine(1, 1) + " (moved)", stationLine(2, 0)}));

    const RecordingFileResult adopted = control.adoptLoaded(loaded);
    EXPECT_TRUE(adopted.ok);
    EXPECT_EQ(control.recording().entryCount(), 3u);
    EXPECT_EQ(control.index().size(), 3u);
    EXPECT_EQ(control.windowTitle(), "Vistrel - mixed.vrx");
    EXPECT_EQ(media.unloads, 1);
}

TEST_F(RecordingLoadTest, ProgressRisesToTheWholeAndStopsTheLoadWhenRefused)
{
    const std::string path = file("long.vrx", recordingText(20000, 300));
    std::vector<std::uint64_t> seen;
    LoadedRecording whole =
        readRecordingForReplay(path, [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(total, 1000u);
            seen.push_back(done);
            return true;
        });
    ASSERT_TRUE(whole.result.ok);
    ASSERT_GT(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), 1000u);
    EXPECT_EQ(whole.index.size(), 20000u);
    EXPECT_EQ(whole.index.stationCount(), 300u);

    // Stopped half-way through the index: nothing of the file is kept.
    std::uint64_t reached = 0;
    LoadedRecording stopped = readRecordingForReplay(path, [&](std::uint64_t done, std::uint64_t) {
        reached = done;
        return done < 500;
    });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.result.ok);
    EXPECT_EQ(stopped.result.message, "Loading was cancelled; the recording is unchanged.");
    EXPECT_GE(reached, 500u);
    EXPECT_LT(reached, 1000u);
    EXPECT_EQ(stopped.recording.entryCount(), 0u);
    EXPECT_EQ(stopped.index.size(), 0u);
    EXPECT_EQ(stopped.index.stationCount(), 0u);
}

TEST_F(RecordingLoadTest, ACancelledOrFailedLoadLeavesRecordingModeAndVideoAsTheyWere)
{
    ASSERT_TRUE(control.load(file("before.vrx", recordingText(50, 5))).ok);
    control.play("clip.wmv");
    media.set(20);
    control.tick();
    const std::size_t fed = control.fedCount();
    const int unloads = media.unloads;
    const std::string other = file("other.vrx", recordingText(20000, 300));

    const struct {
        const char* name;
        std::string fileName;
        bool cancel;
        std::string messageStart;
    } cases[] = {
        {"cancelled", other, true, "Loading was cancelled; the recording is unchanged."},
        // The reason is the system's own text.
        {"missing file", folder.path() + "/none.vrx", false,
         "The recording could not be loaded from \"" + folder.path() + "/none.vrx\": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedRecording loaded = readRecordingForReplay(
            c.fileName, [&](std::uint64_t done, std::uint64_t) { return !c.cancel || done < 300; });
        const RecordingFileResult result = control.adoptLoaded(loaded);
        EXPECT_FALSE(result.ok);
        EXPECT_THAT(result.message, testing::AllOf(testing::StartsWith(c.messageStart),
                                                   testing::EndsWith("unchanged.")));
        EXPECT_EQ(control.recording().entryCount(), 50u);
        EXPECT_EQ(control.recording().fileName(), folder.path() + "/before.vrx");
        EXPECT_EQ(control.index().size(), 50u);
        EXPECT_EQ(control.mode(), RecordingMode::Playback);
        EXPECT_TRUE(control.timerRunning());
        EXPECT_EQ(control.videoFileName(), "clip.wmv");
        EXPECT_EQ(control.fedCount(), fed);
        EXPECT_EQ(media.unloads, unloads) << "the video stays loaded";
        // The replay goes on from where it was.
        media.set(30);
        control.tick();
        EXPECT_EQ(control.fedCount(), 31u);
        media.set(20);
        control.tick();
    }
}

}  // namespace
