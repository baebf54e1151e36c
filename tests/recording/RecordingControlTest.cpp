/*
 * Runs a RecordingControl through recording, playback, live, saving and loading, with time moved
 * by hand. Incoming lines go through `intake`, which gives them to the control's captureLine()
 * first and to the pipeline second; played-back lines come out of playbackTap into `offered`. Time
 * passes when a test sets `media` and calls tick(), so no test waits for a timer. Entry numbers
 * and station rows both count from 1, with 0 for the empty entry and for a station that is not in
 * the table.
 */
#include "recording/RecordingControl.h"
#include "FakeMediaClock.h"
#include "base/LocaleTexts.h"
#include "pipeline/PacketPipeline.h"
#include "support/FixedClock.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using testing::ElementsAre;

namespace {

// The real packet pipeline behind the control; only the media position is faked.
class RecordingControlTest : public testing::Test {
protected:
    // Runs after the members are built, so the callbacks may use `offered` and `changes` although
    // both are declared after `control`. Just this control is wired up: one made inside a test has
    // no tap and does not add to `changes`.
    RecordingControlTest()
    {
        // The tap is handed a view; `offered` stores its own string, so the line can still be
        // compared after the tick has returned.
        control.playbackTap = [this](std::string_view line) { offered.emplace_back(line); };
        control.onChanged = [this] { ++changes; };
    }

    // Records `lines` at their positions the way a running video does.
    void recordAt(const std::vector<std::pair<double, std::string>>& lines)
    {
        // Puts the control in Recording mode for this video. If the recording already belongs to
        // it, the lines are appended, so two calls of recordAt() add up; if it belongs to a
        // different video, it starts anew.
        control.record("clip.wmv");
        for (const auto& [position, line] : lines) {
            media.set(position);
            intake.Processline(line, "AGWPE");
        }
        // Leaves Recording mode so that lines a test sends later are not added to the prepared
        // recording.
        control.setMode(RecordingMode::Live);
    }

    // The lines the next tick feeds, with the media at `position`.
    std::vector<std::string> tickAt(double position)
    {
        media.set(position);
        // Cleared before the tick, so the result holds this tick's lines and not those of earlier
        // ones. An empty result means the tick fed nothing.
        offered.clear();
        control.tick();
        return offered;
    }

    std::vector<std::pair<double, std::string>> entries() const
    {
        std::vector<std::pair<double, std::string>> result;
        // Starts at 1 because entry(0) is the empty placeholder, which entryCount() leaves out.
        for (std::size_t i = 1; i <= control.recording().entryCount(); ++i)
            result.emplace_back(control.recording().entry(i).position,
                                control.recording().entry(i).line);
        return result;
    }

    // The order of declaration matters from here on: the pipeline takes the clock and the texts,
    // the table comes from the pipeline, and the control takes the media and the pipeline. A
    // member has to stay below those it is built from.
    FixedClock clock;
    EnglishUsLocaleTexts locale;
    PacketPipeline pipeline{clock, locale, 300};
    // A received line's way in the window: the recorder's tap, then the pipeline.
    struct ReceivedLines {
        RecordingControlTest& test;
        bool Processline(const std::string& line, const std::string& datasource)
        {
            // The recorder gets the line as it arrived, before the pipeline takes it apart, so a
            // line with control characters inside stays in one piece. Whether it is kept is
            // decided in the control, by its mode.
            test.recorder->captureLine(line);
            return test.pipeline.Processline(line, datasource);
        }
    } intake{*this};
    // The control that incoming lines are offered to. A test that makes a control in a loop must
    // set this in each round before the first line is sent, because the control of the round
    // before no longer exists.
    RecordingControl* recorder = &control;
    StationTable& table = pipeline.table();
    FakeMediaClock media;
    RecordingControl control{media, pipeline};
    std::vector<std::string> offered;
    int changes = 0;
};

// N1CALL in lineB is the station the control character tests look up in the table, so a change of
// its call has to be made there too. lineC has a comma in its text, the character that separates
// the position from the line in a file.
const std::string lineA = "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>090/036/A=001234";
const std::string lineB = "N1CALL>APRS:=4903.80N/07201.00W-moving";
const std::string lineC = "N2CALL>APRS:>status, with commas";

TEST_F(RecordingControlTest, OnlyRecordingModeCapturesWithTheRoundedPosition)
{
    const struct {
        RecordingMode mode;
        std::size_t expectedEntries;
    } cases[] = {
        {RecordingMode::Live, 0}, {RecordingMode::Playback, 0}, {RecordingMode::Recording, 1}};
    for (const auto& c : cases) {
        // A new control for each mode starts without entries, so the count of 0 or 1 comes from
        // the single line sent below.
        RecordingControl fresh(media, pipeline);
        recorder = &fresh;
        fresh.setMode(c.mode);
        // The recording holds 83.279123456789 for this position. The check below can compare
        // exactly, because the stored double is the one the shorter literal gives.
        media.set(83.27912345678901234);
        intake.Processline(lineA, "AGWPE");
        ASSERT_EQ(fresh.recording().entryCount(), c.expectedEntries) << int(c.mode);
        if (c.expectedEntries == 1) {
            EXPECT_EQ(fresh.recording().entry(1).line, lineA);
            EXPECT_EQ(fresh.recording().entry(1).position, 83.279123456789);
            EXPECT_EQ(fresh.recording().entry(0), RecordingEntry{});
        }
    }
}

TEST_F(RecordingControlTest, ALineWithAControlCharacterIsRecordedOnceWhole)
{
    control.record("clip.wmv");
    media.set(4.5);
    // A single carriage return in the middle; a recorder that split there would store two entries.
    const std::string line = lineC + "\r" + lineB;
    intake.Processline(line, "AGWPE");

    EXPECT_THAT(entries(), ElementsAre(std::pair{4.5, line}));
    // The text after the control character is the rest of the packet, not a station.
    EXPECT_EQ(table.FindStationRow("N1CALL"), 0);
}

TEST_F(RecordingControlTest, LineOfControlCharactersIsRecordedOnceWhole)
{
    control.record("clip.wmv");
    media.set(3);
    // 65,536 carriage returns stand before the packet, and the one entry has to hold them together
    // with it. Unlike in the test above, N1CALL gets a row, because nothing but control characters
    // comes before it.
    const std::string line = std::string(64 * 1024, '\r') + lineB;
    intake.Processline(line, "AGWPE");

    EXPECT_THAT(entries(), ElementsAre(std::pair{3.0, line}));
    // The packet behind the control characters at the start is decoded.
    EXPECT_NE(table.FindStationRow("N1CALL"), 0);
}

TEST_F(RecordingControlTest, ARecordingBelongsToTheVideoItWasStartedWith)
{
    // Both cases record lineA at 1 s with clip.wmv and then lineB at 2 s. Recording again with
    // clip.wmv gives entries at 1 and 2; with second.mp4 the first entry is dropped and the one at
    // 2 is left.
    const struct {
        const char* name;
        const char* secondVideo;
        bool startsNew;
        std::vector<std::pair<double, std::string>> entriesAfter;
    } cases[] = {
        {"same video appends", "clip.wmv", false, {{1.0, lineA}, {2.0, lineB}}},
        {"another video starts anew", "second.mp4", true, {{2.0, lineB}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingControl fresh(media, pipeline);
        recorder = &fresh;
        // `media` outlives the round, so the names played in the case before are removed; the list
        // is compared as a whole below.
        media.played.clear();
        fresh.record("clip.wmv");
        media.set(1);
        intake.Processline(lineA, "AGWPE");
        fresh.setMode(RecordingMode::Live);

        // Asked before record(), because record() ties the recording to the new video and the
        // answer would then be about that one.
        EXPECT_EQ(fresh.recordStartsNewRecording(c.secondVideo), c.startsNew);
        fresh.record(c.secondVideo);
        EXPECT_EQ(fresh.mode(), RecordingMode::Recording);
        EXPECT_EQ(fresh.videoFileName(), c.secondVideo);
        media.set(2);
        intake.Processline(lineB, "TNC");
        std::vector<std::pair<double, std::string>> recorded;
        for (std::size_t i = 1; i <= fresh.recording().entryCount(); ++i)
            recorded.emplace_back(fresh.recording().entry(i).position,
                                  fresh.recording().entry(i).line);
        EXPECT_EQ(recorded, c.entriesAfter);
        EXPECT_THAT(media.played, ElementsAre("clip.wmv", c.secondVideo));
        // The timer serves playback. Recording gets its lines through captureLine() and leaves the
        // timer off.
        EXPECT_FALSE(fresh.timerRunning());
        EXPECT_EQ(fresh.windowTitle(), "Vistrel - untitled*");
    }
}

TEST_F(RecordingControlTest, ARecordingWithoutAVideoTakesTheFirstOneChosen)
{
    // Lines recorded from the Mode menu before any video was chosen.
    control.setMode(RecordingMode::Recording);
    intake.Processline(lineA, "AGWPE");
    // A recording with lines but no video is not given up: the first video named becomes its own
    // and the entry stays. From then on a different name starts a new recording.
    EXPECT_FALSE(control.recordStartsNewRecording("clip.wmv"));
    control.record("clip.wmv");
    EXPECT_EQ(control.recording().entryCount(), 1u);
    EXPECT_TRUE(control.recordStartsNewRecording("other.wmv"));

    // Playing ties the video in the same way, even with nothing recorded: after play() with
    // clip.wmv, another name counts as a new recording.
    RecordingControl played(media, pipeline);
    EXPECT_FALSE(played.recordStartsNewRecording("clip.wmv"));
    played.play("clip.wmv");
    EXPECT_EQ(played.videoFileName(), "clip.wmv");
    EXPECT_TRUE(played.recordStartsNewRecording("other.wmv"));
}

TEST_F(RecordingControlTest, LiveSwitchesToLiveModeAndPlaysTheRecordingsVideo)
{
    control.setMode(RecordingMode::Recording);
    // The result tells whether there was a video to play. Without one the mode still changes to
    // Live, so false does not mean that nothing happened.
    EXPECT_FALSE(control.live());
    EXPECT_TRUE(media.played.empty());
    EXPECT_EQ(control.mode(), RecordingMode::Live);

    control.play("clip.wmv");
    ASSERT_TRUE(control.timerRunning());
    EXPECT_TRUE(control.live());
    // One name comes from play() and one from live(), which starts the same video again, this time
    // without the timer.
    EXPECT_THAT(media.played, ElementsAre("clip.wmv", "clip.wmv"));
    EXPECT_EQ(control.mode(), RecordingMode::Live);
    EXPECT_FALSE(control.timerRunning());
    EXPECT_EQ(control.videoDialog().startName, "clip.wmv");
}

// Each step: the media position at a tick and the lines that tick feeds, in that order.
struct PlaybackCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores and must
    // differ from the other cases.
    const char* name;
    std::vector<double> recordedPositions;  // in arrival order; entry i gets the line "L<i>"
    std::vector<std::pair<double, std::vector<std::string>>> ticks;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PlaybackTickTest : public RecordingControlTest,
                         public testing::WithParamInterface<PlaybackCase> { };

// A tick builds on the ticks before it, so the order of a case's list matters. Entries are fed by
// position and, at equal positions, in order of arrival: for 10, 20, 15, 15, 5, 20 the tick at 6
// feeds L5, the tick at 16 feeds L1, L3 and L4, and the tick at 21 feeds L2 and L6.
TEST_P(PlaybackTickTest, FeedsEveryEntryOnceInPositionOrderAsTheVideoPassesIt)
{
    std::vector<std::pair<double, std::string>> lines;
    // The size is read before the new line is added, so the first line is L1.
    for (double position : GetParam().recordedPositions)
        lines.emplace_back(position, "L" + std::to_string(lines.size() + 1));
    recordAt(lines);
    control.play("clip.wmv");

    for (const auto& [position, expected] : GetParam().ticks)
        EXPECT_EQ(tickAt(position), expected) << "at " << position;
    EXPECT_EQ(control.recording().entryCount(), lines.size()) << "playback records nothing";
}

std::vector<std::pair<double, std::vector<std::string>>> everySecond()
{
    // Entries at 10, 20 and 30 s, ticks once a second from 0.4 s: each line once.
    std::vector<std::pair<double, std::vector<std::string>>> ticks;
    // Gives 36 ticks, from 0.4 to 35.4 s. At 9.4 the entry at 10 is still ahead and at 10.4 it has
    // been passed, so round 10 expects L1. The rounds after 30 check that nothing is repeated once
    // the last entry has been fed.
    for (int i = 0; i <= 35; ++i) {
        const double position = i + 0.4;
        std::vector<std::string> fed;
        if (i == 10)
            fed = {"L1"};
        else if (i == 20)
            fed = {"L2"};
        else if (i == 30)
            fed = {"L3"};
        ticks.emplace_back(position, fed);
    }
    return ticks;
}

using Fed = std::vector<std::string>;

// A step back feeds nothing but makes the entries after the new position due again. With entries
// at 10, 20 and 30, the tick at 25 feeds L1 and L2; back at 15 nothing comes, and the next tick at
// 25 feeds L2 again, since 20 lies between the two. The small step from 25 to 24.9 crosses no
// entry, so 25.5 feeds nothing. A position equal to the entry's counts as reached, and a second
// tick at that position does not feed it twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackTickTest,
    testing::Values(PlaybackCase{"TenTwentyThirty", {10, 20, 30}, everySecond()},
                    PlaybackCase{"DenseEntriesBetweenTwoTicks",
                                 {10, 10.2, 10.5, 11.7, 11.8, 11.9, 11.95, 11.99},
                                 {{9.4, {}},
                                  {10.4, {"L1", "L2"}},
                                  {11.4, {"L3"}},
                                  {12.4, {"L4", "L5", "L6", "L7", "L8"}},
                                  {13.4, {}}}},
                    PlaybackCase{
                        "AnEntryIsFedWhenTheVideoReachesItsPosition",
                        {10, 20},
                        {{9.999, {}}, {10.0, {"L1"}}, {10.0, {}}, {19.9, {}}, {20.0, {"L2"}}}},
                    PlaybackCase{"EqualPositionsInArrivalOrder",
                                 {5, 5, 5, 7, 7},
                                 {{4.9, {}}, {5, {"L1", "L2", "L3"}}, {8, {"L4", "L5"}}}},
                    PlaybackCase{"FallingPositionsPlayInTheirPlace",
                                 {10, 20, 15, 15, 5, 20},
                                 {{6, {"L5"}}, {16, {"L1", "L3", "L4"}}, {21, {"L2", "L6"}}}},
                    PlaybackCase{"AStepBackThenForwardFeedsEachLineOnceAfterTheStep",
                                 {10, 20, 30},
                                 {{25, {"L1", "L2"}},
                                  {24.9, {}},
                                  {25.5, {}},
                                  {15, {}},
                                  {25, {"L2"}},
                                  {31, {"L3"}},
                                  {3, {}},
                                  {12, {"L1"}}}},
                    PlaybackCase{"TheEndFeedsTheLastEntry",
                                 {10, 20, 30},
                                 {{29.9, {"L1", "L2"}}, {30, {"L3"}}, {500, {}}}},
                    PlaybackCase{"SingleEntry", {5}, {{4, {}}, {5, {"L1"}}, {6, {}}, {7, {}}}},
                    PlaybackCase{"NoEntries", {}, {{0.4, {}}, {100, {}}}}),
    [](const testing::TestParamInfo<PlaybackCase>& info) { return info.param.name; });

TEST_F(RecordingControlTest, SecondPlayStartsAgainFromTheStart)
{
    recordAt({{10, "L1"}, {20, "L2"}, {30, "L3"}});
    control.play("clip.wmv");
    for (double p : {10.4, 20.4, 25.4})
        tickAt(p);
    // The ticks stop at 25.4, short of L3 at 30, so two entries have been passed when the video is
    // started again.
    ASSERT_EQ(control.fedCount(), 2u);

    control.play("clip.wmv");
    // play() resets the count itself, without waiting for a tick to notice that the video went
    // back.
    EXPECT_EQ(control.fedCount(), 0u);
    std::vector<std::string> fed;
    for (double p : {0.4, 10.4, 11.4, 20.4, 30.4})
        for (const std::string& line : tickAt(p))
            fed.push_back(line);
    EXPECT_THAT(fed, ElementsAre("L1", "L2", "L3"));
}

TEST_F(RecordingControlTest, LinesRecordedBetweenTwoReplaysAreNotFedTwice)
{
    recordAt({{10, "L1"}, {20, "L2"}});
    control.play("clip.wmv");
    EXPECT_THAT(tickAt(25), ElementsAre("L1", "L2"));
    // Mode > Recording with the video at 5 s, then back to Playback without a new Play.
    control.setMode(RecordingMode::Recording);
    media.set(5);
    // L3 arrives last but belongs at 5 s, so the order by position is now L3, L1, L2.
    intake.Processline("L3", "AGWPE");
    control.setMode(RecordingMode::Playback);
    EXPECT_THAT(tickAt(26), ElementsAre());
    // The count is of entries the video has passed, not of lines handed out: L3 is included
    // although it was not fed. A count left at 2 would now point at L2, the third by position, and
    // the tick at 26 would feed it a second time.
    EXPECT_EQ(control.fedCount(), 3u);
    EXPECT_THAT(tickAt(27), ElementsAre());
}

TEST_F(RecordingControlTest, RecordingAfterAStepBackPlaysInPositionOrderAndSavesInArrivalOrder)
{
    TemporaryFolder temporary;
    const std::string file = temporary.path() + "/order.vrx";
    recordAt({{10, "L1"}, {20, "L2"}});
    // Record again with the same video from its start.
    recordAt({{5, "L3"}, {15, "L4"}, {20, "L5"}});
    // The file keeps the order of arrival, so the load has to bring back 10, 20, 5, 15, 20.
    // Ordering by position is a matter of playback.
    ASSERT_TRUE(control.save(file).ok);
    ASSERT_TRUE(control.load(file).ok);
    EXPECT_THAT(entries(),
                ElementsAre(std::pair{10.0, "L1"}, std::pair{20.0, "L2"}, std::pair{5.0, "L3"},
                            std::pair{15.0, "L4"}, std::pair{20.0, "L5"}));

    // The load made the control forget the video, so it has to be named again before a tick feeds
    // anything.
    control.play("clip.wmv");
    std::vector<std::string> fed;
    // Ticks at 0.5, 1.5 and so on up to 24.5. L3 comes out at 5.5, L1 at 10.5, L4 at 15.5, and at
    // 20.5 both L2 and L5, in the order they arrived.
    for (double p = 0.5; p < 25; p += 1)
        for (const std::string& line : tickAt(p))
            fed.push_back(line);
    EXPECT_THAT(fed, ElementsAre("L3", "L1", "L4", "L2", "L5"));
}

TEST_F(RecordingControlTest, PlayWhilePlayingKeepsTheTimerOnThoughTheOldVideoStops)
{
    // Reports a stop in the middle of starting a video. A stop turns the timer off in Playback
    // mode, so play() has to end with the timer on whatever was reported on the way.
    media.onPlay = [this] { control.playStateChanged(PlayState::Stopped); };
    control.play("clip.wmv");
    control.play("clip.wmv");
    EXPECT_TRUE(control.timerRunning());
    EXPECT_EQ(control.mode(), RecordingMode::Playback);
}

TEST_F(RecordingControlTest, LeavingPlaybackTurnsTheTimerOffAndNoRecordedLineIsFed)
{
    const struct {
        const char* name;
        std::function<void(RecordingControl&)> leave;
        RecordingMode modeAfter;
    } cases[] = {
        {"Mode > Live", [](RecordingControl& c) { c.setMode(RecordingMode::Live); },
         RecordingMode::Live},
        {"Mode > Recording", [](RecordingControl& c) { c.setMode(RecordingMode::Recording); },
         RecordingMode::Recording},
        {"Live button", [](RecordingControl& c) { c.live(); }, RecordingMode::Live},
        {"Record button", [](RecordingControl& c) { c.record("clip.wmv"); },
         RecordingMode::Recording},
    };
    recordAt({{10, lineA}, {20, lineB}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the beginning in each round, so lineA is due again at 12.4 although the case
        // before has already fed it.
        control.play("clip.wmv");
        EXPECT_THAT(tickAt(12.4), ElementsAre(lineA));
        const int changesBefore = changes;
        c.leave(control);
        EXPECT_FALSE(control.timerRunning());
        EXPECT_EQ(control.mode(), c.modeAfter);
        EXPECT_GT(changes, changesBefore);

        // A tick that was already under way when the mode changed feeds nothing.
        offered.clear();
        // 21 is past lineB at 20, so a tick that still counted as playback would feed it. Calling
        // tick() directly shows that the mode itself is respected, not just the stopped timer.
        media.set(21);
        control.tick();
        EXPECT_TRUE(offered.empty());
        EXPECT_EQ(control.recording().entryCount(), 2u);
    }
}

TEST_F(RecordingControlTest, AStopTurnsTheTimerOffAndPlayingAgainInPlaybackOn)
{
    // Paused leaves the timer as it was, on or off. Playing turns it on in Playback mode but not
    // in the other two, and Stopped turns it off.
    const struct {
        RecordingMode mode;
        bool timerBefore;
        PlayState state;
        bool timerAfter;
    } cases[] = {
        {RecordingMode::Playback, true, PlayState::Stopped, false},
        {RecordingMode::Playback, true, PlayState::Paused, true},
        {RecordingMode::Playback, true, PlayState::Playing, true},
        {RecordingMode::Playback, false, PlayState::Playing, true},
        {RecordingMode::Playback, false, PlayState::Paused, false},
        {RecordingMode::Live, false, PlayState::Playing, false},
        {RecordingMode::Recording, false, PlayState::Playing, false},
    };
    for (const auto& c : cases) {
        control.play("clip.wmv");
        control.setMode(c.mode);
        // After play() the timer runs on in Playback mode, so the Playback rows that begin without
        // it need a stop first.
        if (!c.timerBefore)
            control.playStateChanged(PlayState::Stopped);
        ASSERT_EQ(control.timerRunning(), c.timerBefore);
        const int changesBefore = changes;
        control.playStateChanged(c.state);
        EXPECT_EQ(control.timerRunning(), c.timerAfter) << int(c.mode) << " state " << int(c.state);
        // The window follows every stop, also of a timer it started on its own.
        if (c.state == PlayState::Stopped) {
            EXPECT_GT(changes, changesBefore);
        }
    }
}

// An 8 s video and 14 s of traffic, a line a second: the player stands at the end from 8 s on
// until its stop arrives (at the end, or the user's stop, which puts it back to 0).
TEST_F(RecordingControlTest, RecordingEndsWithTheVideo)
{
    for (const double stoppedAt : {8.0, 0.0}) {
        SCOPED_TRACE(stoppedAt);
        RecordingControl fresh(media, pipeline);
        recorder = &fresh;
        int ended = 0;
        fresh.onRecordingEnded = [&] { ++ended; };
        media.setDuration(8);
        fresh.record("clip.wmv");
        for (int second = 0; second <= 14; ++second) {
            // Seconds 0 to 7 lie before the end and give eight entries, the last at 7. At 8 and 9
            // the position equals the duration, and those lines are not recorded although no stop
            // has been reported yet.
            media.set(std::min(second, 8));
            if (second == 10) {
                // With 0 the position is below the duration again and no longer tells that the
                // video is over. The stop has to end the recording before the line of this second
                // is sent, or that line would be recorded at 0 s.
                media.set(stoppedAt);
                fresh.playStateChanged(PlayState::Stopped);
            }
            intake.Processline(lineA, "AGWPE");
        }
        EXPECT_EQ(fresh.mode(), RecordingMode::Live);
        EXPECT_EQ(ended, 1);
        ASSERT_EQ(fresh.recording().entryCount(), 8u);
        EXPECT_EQ(fresh.recording().entries().back().position, 7);
        // The stop of a video that is not being recorded ends nothing.
        fresh.play("clip.wmv");
        fresh.playStateChanged(PlayState::Stopped);
        EXPECT_EQ(fresh.mode(), RecordingMode::Playback);
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(RecordingControlTest, TitleShowsTheFileNameAndUnsavedEntries)
{
    TemporaryFolder temporary;
    const std::string file = temporary.path() + "/night run.vrx";

    EXPECT_EQ(control.windowTitle(), "Vistrel");
    EXPECT_FALSE(control.hasUnsavedEntries());
    recordAt({{1, lineA}});
    EXPECT_EQ(control.windowTitle(), "Vistrel - untitled*");
    EXPECT_TRUE(control.hasUnsavedEntries());

    const int changesBeforeSave = changes;
    ASSERT_TRUE(control.save(file).ok);
    EXPECT_GT(changes, changesBeforeSave);
    EXPECT_EQ(control.windowTitle(), "Vistrel - night run.vrx");
    EXPECT_FALSE(control.hasUnsavedEntries());
    EXPECT_EQ(control.saveDialog().startName, file);
    EXPECT_EQ(control.loadDialog().startName, file);

    // The same video again, so lineB is added to the saved recording: the title keeps the file's
    // name and the star comes back.
    control.record("clip.wmv");
    intake.Processline(lineB, "AGWPE");
    EXPECT_EQ(control.windowTitle(), "Vistrel - night run.vrx*");

    ASSERT_TRUE(control.load(file).ok);
    EXPECT_EQ(control.windowTitle(), "Vistrel - night run.vrx");
    // The load drops the unsaved lineB; the file holds the one line that was there when it was
    // saved.
    EXPECT_EQ(control.recording().entryCount(), 1u);
}

TEST_F(RecordingControlTest, LoadingForgetsTheVideoAndFeedsNothingUntilTheNextPlay)
{
    TemporaryFolder temporary;
    const std::string folder = temporary.path() + "/";
    const std::string file = folder + "short.vrx";
    Recording shorter;
    shorter.append(10, "S1");
    ASSERT_TRUE(SaveRecording(shorter, file).ok);

    for (RecordingMode during : {RecordingMode::Playback, RecordingMode::Recording}) {
        SCOPED_TRACE(int(during));
        // In the second round the recording belongs to take.mp4, so recording with clip.wmv starts
        // a new one and S1 is not among the lines fed at 35.
        recordAt({{10, "L1"}, {20, "L2"}, {30, "L3"}});
        control.play("clip.wmv");
        EXPECT_THAT(tickAt(35), ElementsAre("L1", "L2", "L3"));
        control.setMode(during);

        // Checked as a difference because `media` goes on counting through both rounds.
        const int unloadsBefore = media.unloads;
        ASSERT_TRUE(control.load(file).ok);
        EXPECT_EQ(media.unloads, unloadsBefore + 1) << "the player is stopped and emptied";
        EXPECT_FALSE(control.timerRunning());
        EXPECT_EQ(control.mode(), RecordingMode::Live);
        EXPECT_EQ(control.videoFileName(), "");
        // With no video chosen, the dialog starts in the folder of the loaded file, given with its
        // slash and without a name.
        EXPECT_EQ(control.videoDialog().startName, folder);
        // Lines still arriving from the radio are not recorded into the loaded recording.
        intake.Processline(lineA, "AGWPE");
        EXPECT_EQ(control.recording().entryCount(), 1u);
        // Nor after Mode > Recording, until Record chooses the video.
        control.setMode(RecordingMode::Recording);
        intake.Processline(lineA, "AGWPE");
        EXPECT_EQ(control.recording().entryCount(), 1u);
        // Mode > Playback and the player's own play button feed nothing without the video.
        control.setMode(RecordingMode::Playback);
        // Playing turns the timer on in Playback mode if there is a video. Here there is none, so
        // the timer stays off and the tick at 11 does not feed S1, although its position of 10 has
        // been passed.
        control.playStateChanged(PlayState::Playing);
        EXPECT_FALSE(control.timerRunning());
        EXPECT_THAT(tickAt(11), ElementsAre());

        control.play("take.mp4");
        EXPECT_EQ(control.videoFileName(), "take.mp4");
        EXPECT_THAT(tickAt(5), ElementsAre());
        EXPECT_THAT(tickAt(11), ElementsAre("S1"));
        // The loaded recording took take.mp4 as its video when it was played, so recording with it
        // would append.
        EXPECT_FALSE(control.recordStartsNewRecording("take.mp4"));
    }
}

TEST_F(RecordingControlTest, SampleRecordingPlaysItsStationsIntoTheTable)
{
    const std::string sample = std::string(VISTREL_TEST_DATA) + "/../../samples/sample.vrx";
    const RecordingFileResult loaded = control.load(sample);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.message, "");
    ASSERT_GE(control.recording().entryCount(), 20u);
    const auto& all = control.recording().entries();
    // entries() begins with the empty entry at position 0, so a negative first position would fail
    // here too.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.position < b.position;
    }));

    control.play("sample.mp4");
    // The ticks, not the load, send the lines to the pipeline that fills the table, so they have
    // to run before stations are looked up. The last of the 32 ticks is at 31.4 s.
    for (int second = 0; second <= 31; ++second)
        tickAt(second + 0.4);
    for (const char* name : {"N0CALL-9", "LEADER", "N2CALL", "WX1ABC", "GPS1"})
        EXPECT_NE(table.FindStationRow(name), 0) << name;
    // Exactly the five stations named above; a sixth row would mean that some line was decoded to
    // a station not expected here.
    EXPECT_EQ(table.rowCount(), 5);
    // The mobile moves east a little each step, its minutes below 60: "07156.95W", never
    // "07196.95W" (which reads as 72 degrees and 96.95 minutes, far to the west).
    const std::string& cell =
        table.cell(table.FindStationRow("N0CALL-9"), StationColumn::Longitude);
    double longitude = 0;
    // from_chars reads a decimal point whatever the locale is, and the check is just that a number
    // was found at the start of the cell.
    ASSERT_EQ(std::from_chars(cell.data(), cell.data() + cell.size(), longitude).ec, std::errc());
    // 71 degrees and 56.95 minutes west is about -71.949, which lies inside these limits.
    EXPECT_GT(longitude, -72.03);
    EXPECT_LT(longitude, -71.9);
}

}  // namespace
