// File > Load in the running window reads on a worker: the replay in use goes on (ticks, a
// seek) while a progress bar advances; commands that would change the recording meanwhile are
// refused with a status text; Cancel leaves recording, mode and video as they were; a complete
// load replaces them whole. Real videos made by ffmpeg.

#include "RecordingWindowSupport.h"

#include "support/TestVideo.h"

#include "app/main/BackgroundJob.h"
#include "app/main/RecordingCommands.h"
#include "app/main/RecordingLoader.h"
#include "app/main/TransportControls.h"
#include "base/LocaleTexts.h"
#include "base/NumberText.h"
#include "platform/MediaPlayer.h"
#include "platform/StationTableModel.h"
#include "recording/FakeMediaClock.h"
#include "support/FixedClock.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the packet text of a position report: stationLine(7, 0) gives
// ST7>APRS:!4910.50N/07217.75W>. The remainders and the 10 added keep both numbers at two digits,
// which the fixed-width position needs.
std::string stationLine(int station, int minutes)
{
    return "ST" + std::to_string(station) + ">APRS:!49" + std::to_string(10 + minutes % 50) +
           ".50N/072" + std::to_string(10 + station % 90) + ".75W>";
}

// A recording control with its pipeline and no window, for a loader on its own.
struct WindowlessControl {
    // Members are built in this order, and the pipeline and the control take the ones above them,
    // so the order has to stay.
    FixedClock clock;
    EnglishUsLocaleTexts locale;
    PacketPipeline pipeline{clock, locale, 0};
    FakeMediaClock media;
    RecordingControl control{media, pipeline};
};

struct RecordingLoadWindowFixture : RecordingWindowFixture {
    // 40 stations, one every 0.1 s from 0.1 s: a short recording to replay with a 6 s video.
    bool writeShort(const char* name) const
    {
        std::vector<std::string> records;
        // Station n is heard at n / 10 s, so a replay at 1.05 s shows stations 1 to 10; the seek
        // test counts on that.
        for (int station = 1; station <= 40; ++station)
            records.push_back(numberText(0.1 * station) + "," + stationLine(station, 0));
        return writeRecording(name, records);
    }

    // Long enough that reading it takes a good part of a second.
    bool writeLong(const char* name) const
    {
        std::vector<std::string> records;
        records.reserve(longEntries);
        // Entry i has time i; 3000 stations take turns, and the second argument grows by one with
        // each round. Entry 6001 is ST1 with 6001 / 3000 = 2, which gives 4912.50N.
        for (int i = 0; i < longEntries; ++i)
            records.push_back(std::to_string(i) + "," + stationLine(i % 3000, i / 3000));
        return writeRecording(name, records);
    }
    static constexpr int longEntries = 400000;

    // The short recording loaded and playing with its video.
    void replayShort(DialogAnswers& answers)
    {
        video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 6);
        ASSERT_FALSE(video.isEmpty());
        ASSERT_TRUE(writeShort("short.vrx"));
        ASSERT_TRUE(writeLong("long.vrx"));
        answers.byTitle = {{loadTitle, path("short.vrx")}, {videoTitle, video.toStdString()}};
        window = makeWindow(&answers);
        window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
        ASSERT_TRUE(waitForLoad(*window));
        QTest::mouseClick(window->Command5, Qt::LeftButton);
        // 20 rows mean that the replay has reached 2 s, so the later seek to 1.05 s really goes
        // back.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->stationModel().rowCount() >= 20; }, 10000));
        answers.byTitle[loadTitle] = path("long.vrx");
    }

    QProgressBar* bar() const { return window->findChild<QProgressBar*>("loadProgress"); }
    QPushButton* cancel() const { return window->findChild<QPushButton*>("loadCancel"); }
    QString status() const { return window->statusBar()->currentMessage(); }

    QString video;
};

// Given a bare pointer, fromUtf8() reads up to a zero byte, so the constant has to end in one.
const QString refusal = QString::fromUtf8(RecordingCommands::loadingRefusal.data());

}  // namespace

TEST_F(RecordingLoadWindowFixture, TheReplayGoesOnDuringALoadWhichThenReplacesItWhole)
{
    ASSERT_TRUE(folder.isValid());
    DialogAnswers answers;
    replayShort(answers);
    const std::vector<RecordingEntry> before = window->recording().recording().entries();
    auto* controls = window->MediaPlayer1->findChild<TransportControls*>("transport");
    ASSERT_NE(controls, nullptr);

    // The load waits at its first step until the seek below is done: it surely still runs.
    BackgroundJob& job = window->loadJob();
    // Set before the command: once started, the worker could pass its first step before the hold
    // is in place.
    job.holdNextWork();
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(bar()->isVisible());
    ASSERT_TRUE(cancel()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.holding(); }, 5000));

    // Commands that would change the recording under the load are refused.
    const std::size_t asked = answers.asked.size();
    QTest::mouseClick(window->Command4, Qt::LeftButton);
    EXPECT_EQ(status(), refusal);
    // Cleared so that the next check can't pass on the text of the refusal just seen.
    window->statusBar()->clearMessage();
    window->menuItem(QStringLiteral("frmModeRecording"))->trigger();
    EXPECT_EQ(status(), refusal);
    EXPECT_FALSE(window->menuItem(QStringLiteral("frmModeRecording"))->isChecked());
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    window->menuItem(QStringLiteral("mnuFileImport"))->trigger();
    EXPECT_EQ(answers.asked.size(), asked) << "no dialog opened";
    EXPECT_EQ(window->recording().mode(), RecordingMode::Playback);

    // A seek back plays the recording in use.
    QTest::mouseClick(controls->playPause, Qt::LeftButton);
    // The replay has to stand still before the seek: a running one would go on past the 10
    // stations waited for below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window->MediaPlayer1->player()->playbackState() == QMediaPlayer::PausedState;
        },
        5000));
    // In milliseconds: 1.05 s lies between station 10 at 1.0 s and station 11 at 1.1 s, so a small
    // error in the seek still gives 10 rows.
    controls->seek->setSliderPosition(1050);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->stationModel().rowCount() == 10; }, 5000))
        << window->stationModel().rowCount();
    EXPECT_TRUE(job.holding()) << "the seek was done while the load ran";
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(window->recording().recording().entries(), before);
    job.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->value() > 100; }, 10000))
        << "the bar advances while the window answers";

    ASSERT_TRUE(waitForLoad(*window));
    EXPECT_EQ(window->recording().recording().entryCount(), std::size_t(longEntries));
    EXPECT_EQ(window->recording().index().size(), std::size_t(longEntries));
    EXPECT_EQ(window->recording().index().stationCount(), 3000u);
    // The loaded recording starts without a video: the mode is back to Live, the timer stopped and
    // the player emptied. A clip left over would tie the new entries to a video that is not
    // theirs.
    EXPECT_EQ(window->recording().mode(), RecordingMode::Live);
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_TRUE(window->MediaPlayer1->player()->source().isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrel - long.vrx"));
    EXPECT_TRUE(visibleMessages(*window).isEmpty());
    EXPECT_FALSE(cancel()->isVisible());

    // Record works again once the load is done.
    answers.byTitle.erase(videoTitle);
    // With no answer listed for the video dialog, Record may end in a message, which is closed if
    // it is there. What counts is that the dialog was asked for, so the command is no longer
    // refused.
    QTest::mouseClick(window->Command4, Qt::LeftButton);
    if (!visibleMessages(*window).isEmpty()) {
        EXPECT_TRUE(closeMessage(*window));
    }
    EXPECT_EQ(answers.asked.back(), videoTitle);
}

TEST_F(RecordingLoadWindowFixture, CancelHalfWayLeavesRecordingModeAndVideoAsTheyWere)
{
    ASSERT_TRUE(folder.isValid());
    DialogAnswers answers;
    replayShort(answers);
    const std::vector<RecordingEntry> before = window->recording().recording().entries();

    // The load waits half-way, in the index past the reading, until the Cancel below.
    BackgroundJob& job = window->loadJob();
    job.holdNextWork(500);
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.holding(); }, 10000));
    // The worker holds first and the bar follows on the window's thread, so the value has its own
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->value() >= 500; }, 5000)) << bar()->value();
    ASSERT_TRUE(bar()->isVisible());
    // No release() here: Cancel by itself has to free the held worker, or the wait below would run
    // out.
    QTest::mouseClick(cancel(), Qt::LeftButton);
    ASSERT_TRUE(waitForLoad(*window));

    EXPECT_EQ(window->recording().recording().entries(), before);
    // entries() has one element more than there are records, as records count from 1: 40 records
    // give 41 elements and an index of 40.
    EXPECT_EQ(window->recording().index().size(), before.size() - 1);
    EXPECT_EQ(window->recording().mode(), RecordingMode::Playback);
    EXPECT_EQ(window->recording().videoFileName(), video.toStdString());
    EXPECT_FALSE(window->MediaPlayer1->player()->source().isEmpty());
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrel - short.vrx"));
    EXPECT_EQ(status(), QStringLiteral("Loading was cancelled; the recording is unchanged."));
    EXPECT_TRUE(visibleMessages(*window).isEmpty()) << "a cancel is no error";
    EXPECT_FALSE(cancel()->isVisible());
}

TEST_F(RecordingLoadWindowFixture, AFileWithBadRecordsLoadsTheGoodOnesAndSaysSo)
{
    ASSERT_TRUE(folder.isValid());
    // "garbage" has no comma and "x,y" has no number before it, so two of the four records are
    // skipped.
    ASSERT_TRUE(writeRecording(
        "mixed.vrx", {"1," + stationLine(1, 0), "garbage", "2," + stationLine(2, 0), "x,y"}));
    DialogAnswers answers;
    answers.byTitle = {{loadTitle, path("mixed.vrx")}};
    window = makeWindow(&answers);
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(waitForLoad(*window));
    EXPECT_EQ(visibleMessages(*window),
              QStringList{QString::fromStdString(
                  "2 records of \"" + path("mixed.vrx") +
                  "\" were skipped: a record needs a number, a comma and the line.")});
    ASSERT_EQ(window->recording().recording().entryCount(), 2u);
    EXPECT_EQ(window->recording().recording().entry(2).line, stationLine(2, 0));
    EXPECT_EQ(window->recording().index().stationCount(), 2u);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrel - mixed.vrx"));
}

TEST_F(RecordingLoadWindowFixture, EntriesThatArriveDuringALoadAreNotThrownAwayByIt)
{
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeLong("long.vrx"));
    WindowlessControl parts;
    RecordingControl& control = parts.control;
    RecordingLoader loader(control, nullptr);
    std::vector<std::string> results;
    // Collecting the messages in a list shows the number of calls too: the refused second start
    // must not report a result of its own.
    loader.finished = [&](const RecordingFileResult& result, bool) {
        results.push_back(result.message);
    };

    ASSERT_TRUE(loader.start(path("long.vrx")));
    EXPECT_FALSE(loader.start(path("long.vrx"))) << "one load at a time";
    // An import that finishes while the file is read.
    Recording imported;
    imported.replace({{1.5, stationLine(7, 0)}});
    imported.markUnsaved();
    // No events are processed between the start and this call, so the import is in place before
    // the result of the load can be handled, however fast the worker reads.
    control.adoptImported(std::move(imported), "clip.mp4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader.loading(); }, 30000));

    EXPECT_EQ(results, std::vector<std::string>{RecordingLoader::changedMeanwhile});
    // The import wins: its one entry, its unsaved mark and its video stay, because taking the file
    // would lose entries not yet saved.
    ASSERT_EQ(control.recording().entryCount(), 1u);
    EXPECT_TRUE(control.hasUnsavedEntries());
    EXPECT_EQ(control.videoFileName(), "clip.mp4");
}

TEST_F(RecordingLoadWindowFixture, AWindowClosedDuringALoadStopsItAndTakesNothing)
{
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeLong("long.vrx"));
    // The control and the flag below outlive the inner block, as the loader refers to them until
    // it is destroyed.
    WindowlessControl parts;
    RecordingControl& control = parts.control;
    bool finished = false;
    {
        RecordingLoader loader(control, nullptr);
        loader.finished = [&](const RecordingFileResult&, bool) { finished = true; };
        ASSERT_TRUE(loader.start(path("long.vrx")));
        // The job has to be at work when the block ends, otherwise the test would pass without
        // stopping a load.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loader.job().busy(); }, 1000));
    }
    // One poll period, in which a result still on its way could reach the callback.
    QTest::qWait(BackgroundJob::pollMs);
    EXPECT_FALSE(finished);
    EXPECT_EQ(control.recording().entryCount(), 0u);
    EXPECT_EQ(control.index().size(), 0u);
    // A load that is taken over empties the player; 0 unloads shows that this step did not run
    // either.
    EXPECT_EQ(parts.media.unloads, 0);
}
