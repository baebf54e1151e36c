// Replay in the running main window never feeds stale or foreign lines: leaving Playback
// stops the timer at once, the end of the media stops it in every mode, a recording belongs
// to one video, and a loaded recording asks for its video. Real videos made by ffmpeg.

#include "RecordingWindowSupport.h"

#include "support/TestVideo.h"

#include "app/main/TransportControls.h"
#include "app/stations/StationsOverTime.h"
#include "base/AtomicFile.h"
#include "map/MapStations.h"
#include "platform/MediaPlayer.h"
#include "platform/StationTableModel.h"
#include "stations/StationsFile.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both lines come from one station. It shows 49.0583333333333 after the first and 49.075 after the
// second, so its latitude tells which line was fed last.
const std::string lineA = "N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>";
const std::string lineB = "N0CALL>APRS,WIDE2-1:!4904.50N/07201.75W>";

struct ReplayWindowFixture : RecordingWindowFixture {
    // Clicks Record, closes the reminder that the AGWPE link is off, and lets the answers
    // choose the video.
    void record(frmMain& window)
    {
        // The click returns with the reminder still open; the video is asked for only once the
        // reminder has been closed.
        QTest::mouseClick(window.Command4, Qt::LeftButton);
        // A failed ASSERT leaves just this helper: the failure is recorded, but the calling test
        // goes on with its next line.
        ASSERT_TRUE(closeMessage(window));
    }

    // The path of the video the player holds, or an empty string when it holds none.
    QString source(const frmMain& window) const
    {
        return window.MediaPlayer1->player()->source().toLocalFile();
    }
};

}  // namespace

TEST_F(ReplayWindowFixture, LeavingPlaybackStopsTheTimerAndNoFurtherLineIsFed)
{
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 6);
    ASSERT_FALSE(video.isEmpty());
    // The first two lines are due almost at once, so Playback can be left early. The third, at 5.5
    // s, keeps the replay unfinished at that moment.
    ASSERT_TRUE(writeRecording("take.vrx", {"0.1," + lineA, "0.2," + lineB, "5.5," + lineA}));

    // Each case pairs one way out of Playback with the mode that has to be checked afterwards.
    const struct {
        const char* name;
        std::function<void(frmMain&)> leave;
        std::vector<std::string> modes;
    } cases[] = {
        {"Mode > Live",
         [](frmMain& w) { w.menuItem(QStringLiteral("frmModeLive"))->trigger(); },
         {"frmModeLive"}},
        {"Mode > Recording",
         [](frmMain& w) { w.menuItem(QStringLiteral("frmModeRecording"))->trigger(); },
         {"frmModeRecording"}},
        {"Live button",
         [](frmMain& w) { QTest::mouseClick(w.Command1, Qt::LeftButton); },
         {"frmModeLive"}},
        // The timer stops once the video is chosen, after the reminder about the links.
        {"Record button",
         [](frmMain& w) {
             // Clicking Record does not end the replay by itself, so the timer is looked at
             // between the click and the closing of the reminder.
             QTest::mouseClick(w.Command4, Qt::LeftButton);
             EXPECT_TRUE(w.Timer1->isActive()) << "replay goes on while the reminder shows";
             EXPECT_TRUE(closeMessage(w));
         },
         {"frmModeRecording"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogAnswers answers;
        answers.byTitle = {{loadTitle, path("take.vrx")}, {videoTitle, video.toStdString()}};
        window = makeWindow(&answers);
        window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
        ASSERT_TRUE(waitForLoad(*window));
        QTest::mouseClick(window->Command5, Qt::LeftButton);
        ASSERT_TRUE(window->Timer1->isActive());

        std::vector<std::string> fed;
        spyOnLines(*window, fed);
        // Waits for the second line, so that Playback is left from a replay that is known to be
        // feeding.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fed.empty() && fed.back() == lineB; }, 10000));

        c.leave(*window);
        // Checked right after leaving, before any event is processed: the timer has to be stopped
        // within the action itself, not by its next tick.
        EXPECT_FALSE(window->Timer1->isActive());
        EXPECT_EQ(checkedModes(*window), c.modes);
        // Lines fed up to here were due. From now on the list must stay empty for half a second,
        // which is several ticks long.
        fed.clear();
        expectNothingMore(500);
        EXPECT_TRUE(fed.empty()) << fed.size() << " lines after leaving Playback";
    }
}

TEST_F(ReplayWindowFixture, TheEndOfTheMediaStopsTheTimerInLiveMode)
{
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 2);
    ASSERT_FALSE(video.isEmpty());
    DialogAnswers answers;
    // Only the video is answered: nothing is recorded in this test, so no save dialog is expected.
    answers.byTitle = {{videoTitle, video.toStdString()}};
    // No tick comes in the test's time: only the end of the media can stop the timer.
    window = makeWindow(&answers, 600000);
    record(*window);
    // Goes to Live while the 2 s video still plays, so that its end is reached outside Playback
    // and Recording.
    QTest::mouseClick(window->Command1, Qt::LeftButton);
    ASSERT_EQ(checkedModes(*window), std::vector<std::string>{"frmModeLive"});
    // A timer left running in Live mode, as earlier versions left it after Play.
    window->Timer1->start();

    // Waits for the media status and not for the timer, so the check below shows that the two go
    // together.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->MediaPlayer1->player()->mediaStatus() == QMediaPlayer::EndOfMedia; },
        15000));
    EXPECT_FALSE(window->Timer1->isActive());
    // The end of the video stops the timer but must not change a mode that was already Live.
    EXPECT_EQ(checkedModes(*window), std::vector<std::string>{"frmModeLive"});
}

TEST_F(ReplayWindowFixture, RecordWithAnotherVideoStartsANewRecordingAfterTheQuestion)
{
    ASSERT_TRUE(folder.isValid());
    const QString first =
        makeVideo(folder, QStringLiteral("first.mp4"), QStringLiteral("mpeg4"), 6);
    const QString second =
        makeVideo(folder, QStringLiteral("second.mp4"), QStringLiteral("mpeg4"), 6);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());

    // Two entries afterwards mean that the first recording went on, with lineA and then lineB; one
    // entry means that a new recording began with lineB.
    const struct {
        const char* name;
        QString secondVideo;
        QMessageBox::StandardButton answer;  // NoButton: no question is asked
        bool saved;                          // the first entries were written to saved.vrx
        std::size_t entriesAfter;            // after one more line
        QString playing;
    } cases[] = {
        {"same video", first, QMessageBox::NoButton, false, 2, first},
        {"Save", second, QMessageBox::Save, true, 1, second},
        {"Discard", second, QMessageBox::Discard, false, 1, second},
        {"Cancel", second, QMessageBox::Cancel, false, 2, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by all cases, so the file written by "Save" would otherwise still
        // be found by "Discard" and "Cancel", which expect none.
        QFile::remove(QString::fromStdString(path("saved.vrx")));
        DialogAnswers answers;
        answers.byTitle = {{videoTitle, first.toStdString()}, {saveTitle, path("saved.vrx")}};
        window = makeWindow(&answers);
        record(*window);
        window->Processline(lineA, "AGWPE");
        ASSERT_TRUE(window->recording().hasUnsavedEntries());

        // The next Record click asks under the same title, so the answer is replaced before it.
        answers.byTitle[videoTitle] = c.secondVideo.toStdString();
        record(*window);
        const QStringList question = visibleMessages(*window, QStringLiteral("unsavedQuestion"));
        // Choosing the same video again continues the recording that belongs to it, so nothing
        // would be lost and no question comes.
        if (c.answer == QMessageBox::NoButton) {
            EXPECT_TRUE(question.isEmpty());
        } else {
            ASSERT_EQ(question, QStringList{QString::fromUtf8(
                                    RecordingControl::newRecordingQuestion.data())});
            auto* box = window->findChild<QMessageBox*>(QStringLiteral("unsavedQuestion"));
            QTest::mouseClick(box->button(c.answer), Qt::LeftButton);
        }
        EXPECT_EQ(QFile::exists(QString::fromStdString(path("saved.vrx"))), c.saved);
        // The recording's video and the one in the player have to stay the same in each case.
        // Otherwise positions of one video would be stored with the lines of another.
        EXPECT_EQ(window->recording().videoFileName(), source(*window).toStdString());
        // After Cancel this is still the first video: the second must not reach the player before
        // the question is answered.
        EXPECT_EQ(source(*window), c.playing);

        window->Processline(lineB, "AGWPE");
        const Recording& recorded = window->recording().recording();
        ASSERT_EQ(recorded.entryCount(), c.entriesAfter);
        EXPECT_EQ(recorded.entry(c.entriesAfter).line, lineB);
        // The first entry tells the two outcomes apart: lineB in a new recording, lineA in one
        // that went on.
        EXPECT_EQ(recorded.entry(1).line, c.entriesAfter == 1 ? lineB : lineA);
    }
}

TEST_F(ReplayWindowFixture, LoadForgetsTheVideoAndPlayAsksInTheRecordingsFolder)
{
    ASSERT_TRUE(folder.isValid());
    const QString first =
        makeVideo(folder, QStringLiteral("first.mp4"), QStringLiteral("mpeg4"), 6);
    ASSERT_FALSE(first.isEmpty());
    // A subfolder of its own, so that the folder the dialog starts in cannot be mistaken for the
    // one used by the save.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("night")));
    ASSERT_TRUE(writeRecording("night/other.vrx", {"1.5," + lineB}));

    DialogAnswers answers;
    answers.byTitle = {{videoTitle, first.toStdString()},
                       {saveTitle, path("take.vrx")},
                       {loadTitle, path("night/other.vrx")}};
    window = makeWindow(&answers);
    record(*window);
    window->Processline(lineA, "AGWPE");
    // Saved first, so that the load further down comes without the question about unsaved entries.
    window->menuItem(QStringLiteral("mnuFileSave"))->trigger();
    QTest::mouseClick(window->Command5, Qt::LeftButton);
    // Play takes the recording's own video without asking.
    EXPECT_EQ(answers.asked, (std::vector<std::string>{videoTitle, saveTitle}));
    EXPECT_TRUE(window->Timer1->isActive());

    // This load comes in the middle of a replay, so it also has to stop the timer and leave
    // Playback.
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();

    ASSERT_TRUE(waitForLoad(*window));
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(checkedModes(*window), std::vector<std::string>{"frmModeLive"});
    // With the answer gone, the next video dialog counts as cancelled.
    answers.byTitle.erase(videoTitle);
    QTest::mouseClick(window->Command5, Qt::LeftButton);
    // The second video request at the end of the list shows that the video of the earlier
    // recording was forgotten.
    ASSERT_EQ(answers.asked,
              (std::vector<std::string>{videoTitle, saveTitle, loadTitle, videoTitle}));
    // The start name ends with a slash: the dialog opens in the folder of the loaded recording and
    // suggests no file.
    EXPECT_EQ(answers.startNames.back(), path("night/"));
    // Cancelled: nothing plays back.
    EXPECT_FALSE(window->Timer1->isActive());

    // The same click once more, now with an answer. The cancelled attempt must not have left
    // anything behind that blocks it.
    answers.byTitle[videoTitle] = first.toStdString();
    QTest::mouseClick(window->Command5, Qt::LeftButton);
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(window->recording().videoFileName(), first.toStdString());
    // The recording from the night folder is still the loaded one; choosing its video did not
    // start a new recording.
    EXPECT_EQ(window->recording().recording().entry(1).line, lineB);
}

TEST_F(ReplayWindowFixture, TheVideoDialogOpensOnlyAfterTheReminderIsClosed)
{
    ASSERT_TRUE(folder.isValid());
    // The window keeps its real dialogs here, because the test is about when they become visible.
    window = makeWindow(nullptr);
    // Looks for a visible dialog only, so one that exists but has not been shown, or was closed,
    // counts as none.
    const auto visibleDialog = [&]() -> QFileDialog* {
        for (QFileDialog* dialog :
             window->findChildren<QFileDialog*>(QStringLiteral("CommonDialog1")))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    };
    QTest::mouseClick(window->Command4, Qt::LeftButton);
    EXPECT_EQ(visibleMessages(*window),
              QStringList{QStringLiteral("Please connect to a radio link first (Options menu)")});
    auto* reminder = window->findChild<QMessageBox*>(QStringLiteral("message"));
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->isModal());
    // The click on Record has already returned, yet the dialog must not open behind the modal
    // reminder.
    EXPECT_EQ(visibleDialog(), nullptr);

    ASSERT_TRUE(closeMessage(*window));
    QFileDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QLatin1String(videoTitle));
    dialog->reject();
    // Cancelling the video dialog leaves the window in Live, as it was before Record.
    EXPECT_EQ(checkedModes(*window), std::vector<std::string>{"frmModeLive"});
}

TEST_F(ReplayWindowFixture, TheVideoDialogListsVideosWhateverTheCaseOfTheirExtension)
{
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("videos")));
    const QDir videos(folder.filePath(QStringLiteral("videos")));
    // The first letters run from a to i, so the list is already in the order that the
    // case-sensitive sort below gives, whatever the case of the extensions.
    const QStringList shown = {"a.mp4", "b.MP4",  "c.Mkv", "d.avi", "e.MOV",
                               "f.mts", "g.WebM", "h.wmv", "i.WMV"};
    // The files are empty, since the dialog filters by name. "clip.mpg4" checks that an extension
    // has to match as a whole and not just resemble a listed one.
    for (const QString& name : shown + QStringList{"notes.txt", "take.vrx", "clip.mpg4"}) {
        QFile file(videos.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    window = makeWindow(nullptr);
    record(*window);
    QFileDialog* dialog = window->findChild<QFileDialog*>(QStringLiteral("CommonDialog1"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    dialog->setDirectory(videos);

    // "listView" is the name Qt gives to the file list inside its own, non-native dialog.
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    // Reads the rows below the view's root index, which are the files of the shown folder after
    // filtering.
    const auto listed = [&] {
        QStringList names;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    // The dialog's file model reads folders in the background, so the list fills some time after
    // setDirectory and has to be polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == shown; }, 5000))
        << listed().join(' ').toStdString();
    dialog->reject();
}

TEST_F(ReplayWindowFixture, TheTransportControlsPauseSeekAndShowThePositionAndTheGridFollows)
{
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 6);
    ASSERT_FALSE(video.isEmpty());
    // The lines lie 2 s apart, so the moves of the slider below land clearly between them or after
    // both.
    ASSERT_TRUE(writeRecording("take.vrx", {"1," + lineA, "3," + lineB}));
    const QString latitudeA = QStringLiteral("49.0583333333333");
    const QString latitudeB = QStringLiteral("49.075");

    DialogAnswers answers;
    answers.byTitle = {{loadTitle, path("take.vrx")}, {videoTitle, video.toStdString()}};
    window = makeWindow(&answers);
    auto* transport = window->MediaPlayer1->findChild<TransportControls*>();
    ASSERT_NE(transport, nullptr);
    EXPECT_FALSE(transport->playPause->isEnabled()) << "nothing to play yet";
    EXPECT_EQ(transport->time->text(), QStringLiteral("0:00:00 / 0:00:00"));
    // Inside the player's area, below the picture.
    EXPECT_TRUE(window->MediaPlayer1->rect().contains(
        QRect(transport->mapTo(window->MediaPlayer1, QPoint(0, 0)), transport->size())));

    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();

    ASSERT_TRUE(waitForLoad(*window));
    QTest::mouseClick(window->Command5, Qt::LeftButton);
    QMediaPlayer* player = window->MediaPlayer1->player();
    // The table counts its rows from 1, unlike the grid's model. Without a replayed station this
    // row does not exist, so the first wait checks the row count before it calls this.
    const auto latitude = [&] {
        return QString::fromStdString(window->pipeline().table().cell(1, StationColumn::Latitude));
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->pipeline().table().rowCount() == 1 && latitude() == latitudeB; },
        10000));
    // The slider's range is the length of the video in milliseconds, 6 s here.
    EXPECT_EQ(transport->seek->maximum(), 6000);
    EXPECT_TRUE(transport->time->text().endsWith(QStringLiteral(" / 0:00:06")))
        << transport->time->text().toStdString();

    // Paused just after 3 s, so that the position changes only when the slider is moved.
    QTest::mouseClick(transport->playPause, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->playbackState() == QMediaPlayer::PausedState; }));
    // The button names what a click would do next, not the present state.
    EXPECT_EQ(transport->playPause->text(), QStringLiteral("Play"));
    EXPECT_TRUE(window->Timer1->isActive()) << "a pause is not the end of playback";

    // A drag of the slider back to 1.5 s: the next tick feeds the line recorded at 1 s.
    transport->seek->setSliderDown(true);
    // 1500 ms lies between the two lines, so the station has to go back to the latitude it had at
    // 1 s.
    transport->seek->setSliderPosition(1500);
    transport->seek->setSliderDown(false);
    // An exact position can be expected here because the player is paused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() == 1500; }, 5000))
        << player->position();
    ASSERT_TRUE(QTest::qWaitFor([&] { return latitude() == latitudeA; }, 5000));
    // The time shows whole seconds, rounded down: 1.5 s appears as 0:00:01.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return transport->time->text() == QStringLiteral("0:00:01 / 0:00:06"); }, 5000))
        << transport->time->text().toStdString();

    // Forward again with a click on the slider's track beside the handle.
    transport->seek->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // Two page steps from 1.5 s have to reach at least 3 s, where lineB is due.
    transport->seek->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() >= 3000; }, 5000))
        << player->position();
    ASSERT_TRUE(QTest::qWaitFor([&] { return latitude() == latitudeB; }, 5000));

    QTest::mouseClick(transport->mute, Qt::LeftButton);
    EXPECT_TRUE(window->MediaPlayer1->audioOutput()->isMuted());
    // Playing goes on from the new position after the seeks, with the sound still muted.
    QTest::mouseClick(transport->playPause, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->playbackState() == QMediaPlayer::PlayingState; }));
    EXPECT_EQ(transport->playPause->text(), QStringLiteral("Pause"));
}

TEST_F(ReplayWindowFixture, PlayingAgainAfterTheEndFeedsFromTheMovedPosition)
{
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 3);
    ASSERT_FALSE(video.isEmpty());
    // The seek below goes to 1 s, between these lines, so the first line fed afterwards shows
    // where the replay took up again.
    ASSERT_TRUE(writeRecording("take.vrx", {"0.5," + lineA, "2," + lineB}));
    DialogAnswers answers;
    answers.byTitle = {{loadTitle, path("take.vrx")}, {videoTitle, video.toStdString()}};
    window = makeWindow(&answers);
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(waitForLoad(*window));
    QTest::mouseClick(window->Command5, Qt::LeftButton);
    // Lets the video run to its end first, because the test is about playing again from there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Timer1->isActive(); }, 15000));

    std::vector<std::string> fed;
    // The spy is set after the first run, so the list holds only what is fed after the end.
    spyOnLines(*window, fed);
    auto* transport = window->MediaPlayer1->findChild<TransportControls*>();
    transport->seek->setSliderDown(true);
    // The slider is pressed, moved and released, as in a drag with the mouse.
    transport->seek->setSliderPosition(1000);
    transport->seek->setSliderDown(false);
    QTest::mouseClick(transport->playPause, Qt::LeftButton);
    // Playback is resumed with the transport button and not with the window's Play button, so the
    // timer has to start again with the player.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Timer1->isActive(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fed.empty(); }, 5000));
    // The jump to 1 s wrote the stations as they were then; played from the start again, the
    // ticks would feed the line at 0.5 s first.
    EXPECT_EQ(fed.front(), lineB);
}

// A replay fills the grid with the recording's stations; the stations file and the grid
// after it hold the live ones: those heard before (with their check marks) and those heard
// while it ran.
TEST_F(ReplayWindowFixture, AReplayLeavesTheLiveStationsAlone)
{
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 2);
    ASSERT_FALSE(video.isEmpty());
    // Each name tells where its line comes from. LIVE1 gets a second position later, 4905.50N
    // after 4903.50N, so that its newest line can be told from its older one.
    const std::string replayed = "REPLAY>APRS:!5000.00N/00800.00E-";
    const std::string live1 = "LIVE1>APRS:!4903.50N/07201.75W-";
    const std::string live2 = "LIVE2>APRS:!4904.50N/07201.75W-";
    const std::string live1Moved = "LIVE1>APRS:!4905.50N/07201.75W-";
    ASSERT_TRUE(writeRecording("take.vrx", {"0.1," + replayed}));
    DialogAnswers answers;
    answers.byTitle = {{loadTitle, path("take.vrx")}, {videoTitle, video.toStdString()}};
    frmMainOptions o = options();
    // The name of the stations file is part of the options, so it has to be set before the window
    // is constructed.
    o.stationsFile = folder.filePath(QStringLiteral("stations.txt"));
    window = std::make_unique<frmMain>(o);
    answers.install(*window);
    window->show();
    StationTableModel& model = window->stationModel();
    // Gives one "name/data source" per row. A replayed station has no source and appears as
    // "REPLAY/".
    const auto rows = [&] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, StationColumn::Name - 1)
                             .data(StationTableModel::CellTextRole)
                             .toString() +
                         "/" +
                         model.index(row, StationColumn::DataSource - 1)
                             .data(StationTableModel::CellTextRole)
                             .toString();
        return names;
    };
    // Reads the stations file from disk as "line/data source", with " tracked" for a set check
    // mark. A file that cannot be read gives an empty list, which fails the comparisons below.
    const auto kept = [&] {
        std::vector<std::string> lines;
        std::string error;
        const auto text = readWholeFile(o.stationsFile->toStdString(), error);
        if (text)
            for (const KeptStation& station : parseStationsFile(*text).stations)
                lines.push_back(station.line + "/" + station.datasource +
                                (station.track ? " tracked" : ""));
        return lines;
    };
    // The window restores the kept stations when it starts. The test waits until that is over, so
    // that the restore does not mix with the first live line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->stations().keeper().restoring(); }));
    window->Processline(live1, "AGWPE");
    // Sets the check mark of LIVE1, which has to survive both the replay and the save.
    window->pipeline().table().setCell(1, StationColumn::Track, "1");

    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();

    ASSERT_TRUE(waitForLoad(*window));
    QTest::mouseClick(window->Command5, Qt::LeftButton);
    // The list has to be exactly this one row: LIVE1 leaves the grid while the replay fills it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == QStringList{"REPLAY/"}; }, 10000))
        << rows().join(' ').toStdString();
    // find gives the index of a station, or a negative number when the map does not have it.
    EXPECT_GE(window->pipeline().mapStations().find("REPLAY"), 0);
    window->Processline(live2, "AGWPE");
    // LIVE1 is not in the grid at this point, yet its new line has to be kept and has to carry the
    // check mark set before the replay.
    window->Processline(live1Moved, "AGWPE");
    ASSERT_TRUE(window->stations().keeper().save());
    // The newest line of a station first: a restore keeps that one.
    EXPECT_EQ(kept(), (std::vector<std::string>{live1Moved + "/AGWPE tracked", live2 + "/AGWPE",
                                                live1 + "/AGWPE tracked"}));

    // The end of the video leaves the replay's stations in view until Playback is left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Timer1->isActive(); }, 10000));
    // The live lines that came in during the replay are kept, but they do not take the replayed
    // station out of view.
    EXPECT_TRUE(rows().contains(QStringLiteral("REPLAY/")));
    QTest::mouseClick(window->Command1, Qt::LeftButton);
    ASSERT_EQ(checkedModes(*window), std::vector<std::string>{"frmModeLive"});
    // Leaving Playback puts the live stations back by a restore that takes some time, so the grid
    // is compared only once it has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->stations().keeper().restoring(); }));
    EXPECT_EQ(rows().join(' ').toStdString(), "LIVE1/AGWPE LIVE2/AGWPE");
    // 4905.50N is 49 + 5.5 / 60 = 49.0916666666667. The position heard during the replay wins over
    // the older 49.0583333333333.
    EXPECT_EQ(window->pipeline().table().cell(1, StationColumn::Latitude), "49.0916666666667");
    EXPECT_EQ(window->pipeline().table().cell(1, StationColumn::Track), "1");
    // The map follows the table.
    EXPECT_LT(window->pipeline().mapStations().find("REPLAY"), 0);
    EXPECT_GE(window->pipeline().mapStations().find("LIVE1"), 0);
    EXPECT_GE(window->pipeline().mapStations().find("LIVE2"), 0);
    // Closing writes the stations file again, this time from the restored grid.
    window->close();
    // Two lines are left of the three saved during the replay: LIVE1 now appears once, with its
    // newest line and its check mark.
    EXPECT_EQ(kept(), (std::vector<std::string>{live1Moved + "/AGWPE tracked", live2 + "/AGWPE"}));
}
