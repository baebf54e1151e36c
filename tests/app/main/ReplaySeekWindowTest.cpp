// Replay in the running window loses nothing and follows the video wherever it is moved:
// a dense recording is fed line by line in position order, a seek back with the transport
// controls leaves exactly the stations heard by then, a load empties the player, and the
// reminder before Record shows only while no radio link is on. Real videos made by ffmpeg.

#include "RecordingWindowSupport.h"

#include "support/TestVideo.h"

#include "base/NumberText.h"

#include "app/main/ExportCommands.h"
#include "app/main/TransportControls.h"
#include "platform/MediaPlayer.h"
#include "platform/StationTableModel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// Works for values from 0 and keeps just the last two digits: 7 gives "07", 40 gives "40" and 123
// would give "23".
std::string twoDigits(int value)
{
    return std::string(1, char('0' + value / 10 % 10)) + char('0' + value % 10);
}

// stationLine(3, 1) gives "ST03>APRS:!4901.50N/07203.75W>". The station number is used for both
// the name and the longitude, so stations do not share a place; the minutes, which have to stay
// below 60, move a station north.
std::string stationLine(int station, int minutes)
{
    return "ST" + twoDigits(station) + ">APRS:!49" + twoDigits(minutes) + ".50N/072" +
           twoDigits(station) + ".75W>";
}

struct ReplaySeekWindowFixture : RecordingWindowFixture {
    // 40 stations first heard one every 0.1 s from 0.1 s, then 8 lines a second until 5.5 s;
    // in position order.
    std::vector<std::pair<double, std::string>> denseRecording() const
    {
        // 52 entries in all. The first loop ends at 4.0 s and the second runs from 4.125 to 5.5 s,
        // so they can be compared with the fed lines without sorting.
        std::vector<std::pair<double, std::string>> entries;
        for (int station = 1; station <= 40; ++station)
            entries.emplace_back(0.1 * station, stationLine(station, 0));
        // Stations 1 to 12 send a second time, each with a new latitude: station 1 moves from
        // 4900.50N to 4901.50N at 4.125 s. This lets a test tell an early moment from a late one
        // by position, not just by the number of stations.
        for (int i = 0; i < 12; ++i)
            entries.emplace_back(4.125 + 0.125 * i, stationLine(1 + i % 40, 1 + i));
        return entries;
    }

    bool writeDense(const char* name) const
    {
        // A record looks like "4.125,ST01>APRS:!4901.50N/07201.75W>", built from the same list the
        // tests compare with.
        std::vector<std::string> records;
        for (const auto& [position, line] : denseRecording())
            records.push_back(numberText(position) + "," + line);
        return writeRecording(name, records);
    }

    // Gives null when the player has no child of that name, so a caller that is not sure checks
    // the result.
    static TransportControls* transport(frmMain& window)
    {
        return window.MediaPlayer1->findChild<TransportControls*>(QStringLiteral("transport"));
    }

    // The names come in row order, so comparing them also checks the order of the rows.
    static QStringList gridNames(frmMain& window)
    {
        StationTableModel& model = window.stationModel();
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row, StationColumn::Name - 1)).toString();
        return names;
    }
};

}  // namespace

TEST_F(ReplaySeekWindowFixture, EveryLineIsFedOnceInOrderAndASeekBackShowsThatMoment)
{
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 6);
    ASSERT_FALSE(video.isEmpty());
    ASSERT_TRUE(writeDense("dense.vrx"));

    DialogAnswers answers;
    answers.byTitle = {{loadTitle, path("dense.vrx")}, {videoTitle, video.toStdString()}};
    window = makeWindow(&answers);
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(waitForLoad(*window));
    // The spy is set after the load and before Play, so the list holds the lines of this replay
    // from its first one on.
    std::vector<std::string> fed;
    spyOnLines(*window, fed);
    QTest::mouseClick(window->Command5, Qt::LeftButton);

    const auto entries = denseRecording();
    // Waits for at least the expected number, not the exact one, so that a line fed twice shows up
    // in the comparison below instead of as a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fed.size() >= entries.size(); }, 15000))
        << fed.size() << " of " << entries.size() << " lines fed";
    std::vector<std::string> expected;
    for (const auto& entry : entries)
        expected.push_back(entry.second);
    EXPECT_EQ(fed, expected) << "every line once, in position order";
    // The last 12 lines belong to stations that are already in the grid, so they add no rows.
    EXPECT_EQ(window->stationModel().rowCount(), 40);

    TransportControls* controls = transport(*window);
    ASSERT_NE(controls, nullptr);
    // Paused first, so that the position stays where the slider puts it and no further station is
    // heard while the grid is compared.
    QTest::mouseClick(controls->playPause, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window->MediaPlayer1->player()->playbackState() == QMediaPlayer::PausedState;
        },
        5000));
    // The slider counts milliseconds. 2050 lies between station 20 at 2.0 s and station 21 at 2.1
    // s, 50 ms from either, so a small rounding of the position does not change the result.
    controls->seek->setSliderPosition(2050);

    QStringList heardBy2s;
    // By the time of the seek, stations 1 to 12 had already moved on. Removing the later stations
    // is therefore not enough: these also have to get their first position back.
    for (int station = 1; station <= 20; ++station)
        heardBy2s << QString::fromStdString("ST" + twoDigits(station));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gridNames(*window) == heardBy2s; }, 5000))
        << gridNames(*window).join(QLatin1Char(' ')).toStdString();
    // Each with the position it had sent by then: its first.
    for (int row = 1; row <= 20; ++row)
        EXPECT_EQ(window->pipeline().table().cell(row, StationColumn::Latitude), "49.0083333333333")
            << row;
    // The map is filled from the same moment as the grid and must not keep the 20 stations heard
    // later.
    EXPECT_EQ(window->pipeline().mapStations().count(), 20);
}

TEST_F(ReplaySeekWindowFixture, LoadStopsThePlayerAndEmptiesIt)
{
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 6);
    ASSERT_FALSE(video.isEmpty());
    ASSERT_TRUE(writeDense("dense.vrx"));
    DialogAnswers answers;
    answers.byTitle = {{loadTitle, path("dense.vrx")}, {videoTitle, video.toStdString()}};
    window = makeWindow(&answers);
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(waitForLoad(*window));
    QTest::mouseClick(window->Command5, Qt::LeftButton);
    QMediaPlayer* player = window->MediaPlayer1->player();
    // The second load has to come while the video is really running, so the test waits until
    // playback is past 300 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 300; }, 10000));

    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();

    ASSERT_TRUE(waitForLoad(*window));
    EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
    // The source has to be gone as well: a player that was merely stopped could be started again
    // with the video of the earlier replay.
    EXPECT_TRUE(player->source().isEmpty());
    EXPECT_FALSE(transport(*window)->playPause->isEnabled());
    EXPECT_FALSE(window->Timer1->isActive());
    // Mode > Playback without the recording's video feeds nothing.
    std::vector<std::string> fed;
    // A new spy on the same window, so that the lines of the first replay do not count.
    spyOnLines(*window, fed);
    window->menuItem(QStringLiteral("frmModePlayback"))->trigger();
    // The dense recording has a line every 0.1 s from 0.1 s on, so 400 ms is long enough for lines
    // to show up if the mode alone were to start feeding them.
    QTest::qWait(400);
    EXPECT_TRUE(fed.empty());
}

TEST_F(ReplaySeekWindowFixture, TheReminderShowsOnlyWhileNoRadioLinkIsOn)
{
    ASSERT_TRUE(folder.isValid());
    // Stands in for the radio link's server. No port is given, so the system picks a free one and
    // parallel test runs do not collide; the window learns the number through agwpePort.
    QTcpServer engine;
    ASSERT_TRUE(engine.listen(QHostAddress::LocalHost));
    const struct {
        const char* name;
        bool linkOn;
        QStringList messages;
    } cases[] = {
        {"no link on",
         false,
         {QStringLiteral("Please connect to a radio link first (Options menu)")}},
        {"AGWPE on", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogAnswers answers;
        // The window is built by hand here because the port has to be in the options before the
        // window is constructed.
        frmMainOptions o = options();
        o.playbackTickMs = 100;
        o.agwpePort = engine.serverPort();
        window = std::make_unique<frmMain>(o);
        answers.install(*window);
        window->show();
        if (c.linkOn)
            window->menuItem(QStringLiteral("mnuServerAGWPE"))->trigger();
        // Makes sure that each case starts from the link state it is named after; otherwise a
        // failed connection would look like a wrong reminder.
        ASSERT_EQ(window->menuItem(QStringLiteral("mnuServerAGWPE"))->isChecked(), c.linkOn);

        QTest::mouseClick(window->Command4, Qt::LeftButton);
        EXPECT_EQ(visibleMessages(*window), c.messages);
        // The video dialog comes once the reminder, if any, is closed; cancelled here.
        if (!c.messages.isEmpty()) {
            // While the reminder shows, the dialog must not have been asked for yet.
            EXPECT_TRUE(answers.asked.empty());
            EXPECT_TRUE(closeMessage(*window));
        }
        // No answers are set, so the dialog counts as cancelled; it still has to be asked for
        // exactly once, with or without the reminder.
        EXPECT_EQ(answers.asked, std::vector<std::string>{videoTitle});
        EXPECT_EQ(window->recording().mode(), RecordingMode::Live) << "a cancelled Record";
        // The window was given the answers of this round, which end with it, so the window has to
        // go first.
        window.reset();
    }
}

TEST_F(ReplaySeekWindowFixture, ACancelledRecordLeavesTheReplayRunningAndTheSpeedFollows)
{
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 6);
    ASSERT_FALSE(video.isEmpty());
    ASSERT_TRUE(writeDense("dense.vrx"));
    DialogAnswers answers;
    answers.byTitle = {{loadTitle, path("dense.vrx")}, {videoTitle, video.toStdString()}};
    window = makeWindow(&answers);
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(waitForLoad(*window));
    QTest::mouseClick(window->Command5, Qt::LeftButton);

    QComboBox* speed = transport(*window)->speed;
    QStringList offered;
    for (int i = 0; i < speed->count(); ++i)
        offered << speed->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("0.5\u00d7"), QStringLiteral("1\u00d7"),
                                    QStringLiteral("2\u00d7"), QStringLiteral("4\u00d7")}));
    EXPECT_EQ(speed->currentText(), QStringLiteral("1\u00d7"));
    // Index 3 is 4×, at which the last line at 5.5 s is due after about 1.4 s of real time.
    speed->setCurrentIndex(3);
    QMediaPlayer* player = window->MediaPlayer1->player();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackRate() == 4.0; }, 5000));

    // A title without an answer makes the dialog return as cancelled, so the Record click below
    // ends without a video.
    answers.byTitle.erase(videoTitle);
    QTest::mouseClick(window->Command4, Qt::LeftButton);
    ASSERT_TRUE(closeMessage(*window));
    // Cancelling the video dialog must leave the mode and the timer of the running replay as they
    // were.
    EXPECT_EQ(window->recording().mode(), RecordingMode::Playback);
    EXPECT_TRUE(window->Timer1->isActive());
    // At four times the speed, the 5.5 s of lines are all in well before the 6 s video ends.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->recording().fedCount() == denseRecording().size(); }, 10000));
    EXPECT_EQ(window->stationModel().rowCount(), 40);
}

TEST_F(ReplaySeekWindowFixture, ExportWritesTheFilesAndReportsOneThatCannotBeWritten)
{
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writeDense("dense.vrx"));
    DialogAnswers answers;
    answers.byTitle = {{loadTitle, path("dense.vrx")},
                       {ExportCommands::tracksTitle, path("dense.gpx")},
                       {ExportCommands::subtitlesTitle, path("plain/dense.srt")}};
    // A file where the folder of the subtitles must be.
    QFile plain(QString::fromStdString(path("plain")));
    // With a plain file named "plain" in place, "plain/dense.srt" cannot be created, whatever
    // rights the user running the test has.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    window = makeWindow(&answers);
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(waitForLoad(*window));

    EXPECT_EQ(window->menuItem(QStringLiteral("mnuFileExportTracks"))->text(),
              QStringLiteral("&Tracks (GPX)..."));
    EXPECT_EQ(window->menuItem(QStringLiteral("mnuFileExportSubtitles"))->text(),
              QStringLiteral("&Subtitles (SRT)..."));
    window->menuItem(QStringLiteral("mnuFileExportTracks"))->trigger();
    // The dialog starts with the recording's own path and name, with the extension changed from
    // vrx to gpx.
    EXPECT_EQ(answers.startNames.back(), path("dense.gpx"));
    QFile tracks(QString::fromStdString(path("dense.gpx")));
    ASSERT_TRUE(tracks.open(QIODevice::ReadOnly));
    // One track for each of the 40 stations, although 12 of them sent twice.
    EXPECT_EQ(tracks.readAll().count("<trk>"), 40);
    EXPECT_TRUE(visibleMessages(*window).isEmpty());

    window->menuItem(QStringLiteral("mnuFileExportSubtitles"))->trigger();
    const QStringList messages = visibleMessages(*window);
    // Has to stop the test when it fails, because front() is called on the list below.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("The subtitles could not be saved to")))
        << messages.front().toStdString();
    // The expected reason is taken from the system's own text for "not a directory", so the check
    // does not depend on how a platform words it.
    EXPECT_TRUE(
        messages.front().contains(QString::fromStdString(std::generic_category().message(ENOTDIR))))
        << messages.front().toStdString();
    // The failed export must not have replaced the file that was in its way.
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("plain"))).isFile());
}

TEST_F(ReplaySeekWindowFixture, LoadWhileRecordingStopsCapturingFirstAndCancelPutsItBack)
{
    ASSERT_TRUE(folder.isValid());
    const QString video = makeVideo(folder, QStringLiteral("clip.mp4"), QStringLiteral("mpeg4"), 6);
    ASSERT_FALSE(video.isEmpty());
    DialogAnswers answers;
    answers.byTitle = {{videoTitle, video.toStdString()}};
    window = makeWindow(&answers);
    QTest::mouseClick(window->Command4, Qt::LeftButton);
    ASSERT_TRUE(closeMessage(*window));
    ASSERT_EQ(window->recording().mode(), RecordingMode::Recording);
    // One unsaved entry is enough to make the load ask its question.
    window->Processline(stationLine(1, 0), "AGWPE");
    ASSERT_EQ(window->recording().recording().entryCount(), 1u);

    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();

    ASSERT_TRUE(waitForLoad(*window));
    auto* question = window->findChild<QMessageBox*>(QStringLiteral("unsavedQuestion"));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->isVisible());
    // While the question shows, nothing more is recorded.
    EXPECT_EQ(checkedModes(*window), std::vector<std::string>{"frmModeLive"});
    // Station 2 is heard while the question is open and is dropped, so the count stays at 1.
    window->Processline(stationLine(2, 0), "AGWPE");
    EXPECT_EQ(window->recording().recording().entryCount(), 1u);

    // Cancel gives up the load and goes back to recording.
    question->button(QMessageBox::Cancel)->click();
    EXPECT_EQ(checkedModes(*window), std::vector<std::string>{"frmModeRecording"});
    EXPECT_EQ(answers.asked, std::vector<std::string>{videoTitle}) << "no load dialog";
    window->Processline(stationLine(3, 0), "AGWPE");
    // The entries are now those of stations 1 and 3. The line of station 2 is not added
    // afterwards.
    EXPECT_EQ(window->recording().recording().entryCount(), 2u);
}
