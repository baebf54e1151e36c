// Record and replay in the running main window with real videos: lines received while a
// video plays are recorded, saved, loaded into another window and fed back in step with
// the same video. The file dialogs are answered through the window's askFile.

#include "RecordingWindowSupport.h"

#include "support/TestVideo.h"

#include "app/main/ExportCommands.h"
#include "platform/MediaPlayer.h"
#include "platform/StationTableModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Gives an empty string both for a missing file and for an empty one, so a caller that needs
// contents has to assert on them. The file is opened without text translation, so the "\r\n" that
// the first test searches for arrives unchanged on every platform.
std::string readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The codec also becomes the suffix of the test's name below, so it has to be unique among the
// cases and hold only letters, digits and underscores.
struct VideoCase {
    const char* name;
    const char* codec;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VideoCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const VideoCase& video, std::ostream* out)
{
    *out << video.name;
}

class RecordAndReplayTest : public RecordingWindowFixture,
                            public testing::WithParamInterface<VideoCase> { };

}  // namespace

// One window records three lines against the video and saves them; a second window loads the file
// and plays the same video. The grid of the second window then has to show the three positions one
// after the other.
TEST_P(RecordAndReplayTest, RecordedLinesComeBackInStepWithTheVideo)
{
    ASSERT_TRUE(folder.isValid());
    const QString video =
        makeVideo(folder, QLatin1String(GetParam().name), QLatin1String(GetParam().codec), 4);
    ASSERT_FALSE(video.isEmpty());
    // All three lines come from one station and differ only in latitude, so a replay updates a
    // single grid row instead of adding rows.
    const std::string lines[] = {"N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>",
                                 "N0CALL>APRS,WIDE2-1:!4904.50N/07201.75W>",
                                 "N0CALL>APRS,WIDE2-1:!4905.50N/07201.75W>"};
    // The grid shows decimal degrees, the lines hold degrees and minutes: 4903.50N is 49 + 3.5 /
    // 60 = 49.0583333333333, 4904.50N is 49.075 and 4905.50N is 49.0916666666667.
    const QString latitudes[] = {"49.0583333333333", "49.075", "49.0916666666667"};

    // The window gets a pointer to the answers, so they are declared before it and destroyed after
    // it.
    DialogAnswers recorderAnswers;
    recorderAnswers.byTitle = {{videoTitle, video.toStdString()}, {saveTitle, path("take.vrx")}};
    std::unique_ptr<frmMain> recorder = makeWindow(&recorderAnswers);
    QTest::mouseClick(recorder->Command4, Qt::LeftButton);
    // The link is off: a reminder, and the recording goes on once it is closed.
    EXPECT_EQ(visibleMessages(*recorder),
              QStringList{QStringLiteral("Please connect to a radio link first (Options menu)")});
    closeMessage(*recorder);
    EXPECT_EQ(recorderAnswers.asked, std::vector<std::string>{videoTitle});
    EXPECT_EQ(checkedModes(*recorder), std::vector<std::string>{"frmModeRecording"});

    MediaPlayer* player = recorder->MediaPlayer1;
    // Each line is sent as soon as the player has passed 0.5, 1.5 or 2.5 s. The 4 s video leaves
    // more than a second after the last one, so a slow machine does not push it past the end.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() >= 0.5 + i; }, 10000))
            << "the video did not reach " << 0.5 + i << " s";
        recorder->Processline(lines[i], "AGWPE");
        // The first line is what makes the recording unsaved. It has no file yet, hence
        // "untitled", and the asterisk marks the unsaved entries.
        if (i == 0) {
            EXPECT_EQ(recorder->windowTitle(), QStringLiteral("Vistrel - untitled*"));
        }
    }
    // Nothing here stops the player: the recording is checked only after the video has run out by
    // itself.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player->player()->playbackState() == QMediaPlayer::StoppedState; }, 15000));
    // A reference into the first window, which stays open to the end of the test because the
    // loaded entries are compared with these further down.
    const Recording& recorded = recorder->recording().recording();
    ASSERT_EQ(recorded.entryCount(), 3u);
    // Entries are numbered from 1, the array from 0. For i = 2 the line is lines[1] and its
    // position has to lie from 1.5 up to, but not including, 2.5 s.
    for (std::size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(recorded.entry(i).line, lines[i - 1]);
        EXPECT_GE(recorded.entry(i).position, 0.5 + double(i - 1));
        EXPECT_LT(recorded.entry(i).position, 1.5 + double(i - 1));
    }
    EXPECT_FALSE(recorder->Timer1->isActive());

    recorder->menuItem(QStringLiteral("mnuFileSave"))->trigger();
    EXPECT_EQ(recorder->windowTitle(), QStringLiteral("Vistrel - take.vrx"));
    const std::string saved = readAll(path("take.vrx"));
    // Three line ends for three entries: the file has no header and no trailing blank line.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 3);
    // The comma before the line separates it from its position, and the record ends with "\r\n".
    EXPECT_NE(saved.find("," + lines[2] + "\r\n"), std::string::npos) << saved;
    // The pattern would also match a temporary or backup file named after the recording, so this
    // checks that saving leaves just the one file.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("take*")}, QDir::Files),
              QStringList{QStringLiteral("take.vrx")});

    DialogAnswers playerAnswers;
    playerAnswers.byTitle = {{loadTitle, path("take.vrx")}, {videoTitle, video.toStdString()}};
    std::unique_ptr<frmMain> replay = makeWindow(&playerAnswers);
    replay->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(waitForLoad(*replay));
    EXPECT_EQ(replay->windowTitle(), QStringLiteral("Vistrel - take.vrx"));
    ASSERT_EQ(replay->recording().recording().entries(), recorded.entries());

    StationTableModel& model = replay->stationModel();
    QStringList seen;
    // Notes the latitude in the first row whenever it differs from the last one noted, so repeated
    // signals for one line count once, while a step back to an earlier position would show as an
    // extra entry.
    const auto watch = [&] {
        if (model.rowCount() == 0)
            return;
        // StationColumn counts from 1 and the model's columns from 0, hence the - 1.
        const QString latitude = model.index(0, StationColumn::Latitude - 1)
                                     .data(StationTableModel::CellTextRole)
                                     .toString();
        // A new row is reported before its cells are written.
        if (!latitude.isEmpty() && (seen.isEmpty() || seen.back() != latitude))
            seen << latitude;
    };
    // Both signals are needed: the first line inserts the row, the later ones only change its
    // cells. They are connected before Play is clicked so that no change is missed.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, watch);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, watch);

    QTest::mouseClick(replay->Command5, Qt::LeftButton);
    // The load did not bring a video with it, so Play has to ask for one, after the load dialog.
    EXPECT_EQ(playerAnswers.asked, (std::vector<std::string>{loadTitle, videoTitle}));
    EXPECT_EQ(checkedModes(*replay), std::vector<std::string>{"frmModePlayback"});
    EXPECT_TRUE(replay->Timer1->isActive());
    EXPECT_EQ(replay->Timer1->interval(), 100);
    // The timer stops with the video.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !replay->Timer1->isActive(); }, 20000));
    // Compares the whole list, so a skipped line, a wrong order or a line fed again after a later
    // one would each fail.
    EXPECT_EQ(seen, (QStringList{latitudes[0], latitudes[1], latitudes[2]}));
    // The lines were recorded from "AGWPE", but a replayed station shows no data source.
    EXPECT_EQ(model.index(0, StationColumn::DataSource - 1)
                  .data(StationTableModel::CellTextRole)
                  .toString(),
              QString());
    // There is no asterisk: lines fed by a replay do not count as new entries of the recording.
    EXPECT_EQ(replay->windowTitle(), QStringLiteral("Vistrel - take.vrx"));
}

INSTANTIATE_TEST_SUITE_P(Videos, RecordAndReplayTest,
                         testing::Values(VideoCase{"clip.wmv", "wmv2"},
                                         VideoCase{"clip.mp4", "mpeg4"}),
                         [](const testing::TestParamInfo<VideoCase>& info) {
                             // The file name cannot serve here, because GoogleTest does not allow
                             // the dot of "clip.wmv" in a test name.
                             return std::string(info.param.codec);
                         });

// Traffic goes on after the video: recording ends with it, nothing is stored at or past its
// end, a save stays saved and the subtitles end with the video.
TEST_F(RecordingWindowFixture, RecordingEndsWithItsVideo)
{
    ASSERT_TRUE(folder.isValid());
    constexpr int videoSeconds = 3;
    const QString video =
        makeVideo(folder, QStringLiteral("short.mp4"), QStringLiteral("mpeg4"), videoSeconds);
    ASSERT_FALSE(video.isEmpty());
    DialogAnswers answers;
    answers.byTitle = {{videoTitle, video.toStdString()},
                       {saveTitle, path("take.vrx")},
                       {ExportCommands::subtitlesTitle, path("take.srt")}};
    window = makeWindow(&answers);
    QTest::mouseClick(window->Command4, Qt::LeftButton);
    closeMessage(*window);
    ASSERT_EQ(checkedModes(*window), std::vector<std::string>{"frmModeRecording"});

    // A line every 250 ms for twice the video's length, as a busy channel delivers them.
    int sent = 0;
    QTimer traffic;
    traffic.setInterval(250);
    QObject::connect(&traffic, &QTimer::timeout, [&] {
        // The remainder keeps the minutes of the latitude within 00 to 59. For sent = 7 the line
        // holds 4907.50N.
        const std::string latitude = std::to_string(4900 + sent % 60);
        window->Processline("N0CALL>APRS:!" + latitude + ".50N/07201.75W>", "AGWPE");
        ++sent;
    });
    traffic.start();
    QStringList messages;
    // The status bar also sends this signal with an empty text when a message is cleared; only
    // texts that were shown are collected.
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty())
            messages << text;
    });
    // 4 lines a second for 2 * 3 s makes 24 lines, so about half of them arrive after the video
    // has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent >= 4 * 2 * videoSeconds; }, 30000));
    traffic.stop();

    // No button or menu item was used since Record: the end of the video itself has to bring the
    // window back to Live.
    EXPECT_EQ(checkedModes(*window), std::vector<std::string>{"frmModeLive"});
    // Exactly one message, although lines keep arriving for seconds after the end.
    EXPECT_EQ(messages,
              QStringList{QString::fromUtf8(RecordingControl::recordingEndedText.data())});
    const Recording& recorded = window->recording().recording();
    const double duration = window->recording().videoDuration();
    EXPECT_NEAR(duration, videoSeconds, 0.1);
    // Stops the test on an empty recording, since back() is called on the entries below.
    ASSERT_GT(recorded.entryCount(), 0u);
    // With 24 lines sent the limit is 24 * 3 / 4 = 18. A recording that ends with the 3 s video
    // holds about 12, one that ran on would hold nearly all 24.
    EXPECT_LT(recorded.entryCount(), std::size_t(sent) * 3 / 4);
    for (const RecordingEntry& entry : recorded.entries())
        EXPECT_LT(entry.position, duration);
    std::cout << "recorded " << recorded.entryCount() << " of " << sent << " lines, the last at "
              << recorded.entries().back().position << " s of a " << duration << " s video\n";

    window->menuItem(QStringLiteral("mnuFileSave"))->trigger();
    // These arrive in Live mode after the save. If they were still recorded, the title would get
    // its asterisk back and the entries would count as unsaved.
    for (int i = 0; i < 3; ++i)
        window->Processline("N0CALL>APRS:!4903.50N/07201.75W>", "AGWPE");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrel - take.vrx"));
    EXPECT_FALSE(window->recording().hasUnsavedEntries());

    window->menuItem(QStringLiteral("mnuFileExportSubtitles"))->trigger();
    const std::string cues = readAll(path("take.srt"));
    ASSERT_FALSE(cues.empty());
    // The search runs from the end, so it finds the times of the last cue.
    const std::size_t lastArrow = cues.rfind(" --> ");
    ASSERT_NE(lastArrow, std::string::npos);
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    // The arrow with its two spaces is 5 characters long, so reading starts at the end time of the
    // cue. "00:00:02,987" gives 0, 0, 2 and 987; all four numbers have to be read.
    ASSERT_EQ(std::sscanf(cues.c_str() + lastArrow + 5, "%d:%d:%d,%d", &hours, &minutes, &seconds,
                          &milliseconds),
              4);
    // Subtitle times hold whole milliseconds, so rounding may put the end up to half a millisecond
    // past the video's duration.
    EXPECT_LE(hours * 3600 + minutes * 60 + seconds + milliseconds / 1000.0, duration + 0.0005)
        << cues;
}

TEST_F(RecordingWindowFixture, UnsavedEntriesAreAskedAboutBeforeClosingOrLoading)
{
    ASSERT_TRUE(folder.isValid());
    // A recording written by hand in the file format: position in seconds, comma, line, "\r\n". It
    // is closed before any window loads it, so that its contents are on disk.
    QFile other(folder.filePath(QStringLiteral("other.vrx")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("2.5,DL1ABC>APRS:=5231.50N/01323.40E-\r\n");
    other.close();

    enum class Action { Close, Load };
    // Cancel is the one answer that keeps the window or the recording as it was. Save and Discard
    // both go on and differ only in whether saved.vrx appears.
    const struct {
        Action action;
        QMessageBox::StandardButton answer;
        bool saved;      // the entries were written to saved.vrx
        bool proceeded;  // the window closed, or the other recording was loaded
    } cases[] = {
        {Action::Close, QMessageBox::Cancel, false, false},
        {Action::Close, QMessageBox::Discard, false, true},
        {Action::Close, QMessageBox::Save, true, true},
        {Action::Load, QMessageBox::Cancel, false, false},
        {Action::Load, QMessageBox::Discard, false, true},
        {Action::Load, QMessageBox::Save, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.action == Action::Close ? "close, " : "load, ") << c.answer);
        // The cases share one folder. Without this, the file from "close, Save" would still be
        // there for "load, Cancel", which expects none.
        QFile::remove(QString::fromStdString(path("saved.vrx")));
        DialogAnswers answers;
        answers.byTitle = {{saveTitle, path("saved.vrx")}, {loadTitle, path("other.vrx")}};
        window = makeWindow(&answers);
        // Recording is started from the mode menu, without choosing a video, so this test needs no
        // clip.
        window->menuItem(QStringLiteral("frmModeRecording"))->trigger();
        window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>", "AGWPE");
        ASSERT_TRUE(window->recording().hasUnsavedEntries());

        if (c.action == Action::Close) {
            // The close is refused at first, because the question is answered later; the answer
            // then closes the window or leaves it open.
            EXPECT_FALSE(window->close());
        } else {
            window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
            ASSERT_TRUE(waitForLoad(*window));
        }
        // Neither the save nor the load dialog may come up before the question is answered.
        EXPECT_TRUE(answers.asked.empty());
        EXPECT_TRUE(window->isVisible());
        const QString question = c.action == Action::Close
                                     ? QString::fromUtf8(RecordingControl::closeQuestion.data())
                                     : QString::fromUtf8(RecordingControl::loadQuestion.data());
        ASSERT_EQ(visibleMessages(*window, QStringLiteral("unsavedQuestion")),
                  QStringList{question});
        auto* box = window->findChild<QMessageBox*>(QStringLiteral("unsavedQuestion"));
        QTest::mouseClick(box->button(c.answer), Qt::LeftButton);
        ASSERT_TRUE(waitForLoad(*window));

        EXPECT_EQ(QFile::exists(QString::fromStdString(path("saved.vrx"))), c.saved);
        if (c.action == Action::Close) {
            EXPECT_EQ(window->isVisible(), !c.proceeded);
        } else {
            EXPECT_TRUE(window->isVisible());
            // The count alone would not tell the two recordings apart, since the unsaved one also
            // has one entry; the line decides. The count is checked first so that entry 1 exists
            // when it is read.
            const bool loaded =
                window->recording().recording().entryCount() == 1 &&
                window->recording().recording().entry(1).line == "DL1ABC>APRS:=5231.50N/01323.40E-";
            EXPECT_EQ(loaded, c.proceeded);
            // After a cancelled load the old entry is still unsaved; a loaded recording has
            // nothing to save.
            EXPECT_EQ(window->recording().hasUnsavedEntries(), !c.proceeded);
        }
    }
}

TEST_F(RecordingWindowFixture, TheRealSaveDialogSavesNothingWhenCancelledAndAddsTheSuffix)
{
    ASSERT_TRUE(folder.isValid());
    // Without answers the window keeps its real file dialog, which the test then operates itself.
    window = makeWindow(nullptr);
    // The new folder starts empty, so the listings below show exactly what the dialog caused to be
    // written.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("out")));
    const QDir out(folder.filePath(QStringLiteral("out")));
    window->menuItem(QStringLiteral("frmModeRecording"))->trigger();
    window->Processline("N0CALL>APRS,WIDE2-1:!4903.50N/07201.75W>", "AGWPE");
    // The dialog is looked up by name among the window's children and has to be visible, so that
    // one closed earlier is not taken for the one just opened.
    const auto openDialog = [&]() -> QFileDialog* {
        window->menuItem(QStringLiteral("mnuFileSave"))->trigger();
        for (QFileDialog* dialog :
             window->findChildren<QFileDialog*>(QStringLiteral("CommonDialog1")))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    };

    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QLatin1String(saveTitle));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("vrx"));
    dialog->setDirectory(out);
    // Cancelling has to leave the folder empty and the recording unsaved under its old title.
    dialog->reject();
    EXPECT_EQ(out.entryList(QDir::Files), QStringList());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrel - untitled*"));

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(out);
    // The name is given without an extension; the dialog's default suffix has to turn it into
    // take1.vrx.
    dialog->selectFile(out.filePath(QStringLiteral("take1")));
    // Public in QDialog; QFileDialog's override runs.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(out.entryList(QDir::Files), QStringList{QStringLiteral("take1.vrx")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vistrel - take1.vrx"));
}
