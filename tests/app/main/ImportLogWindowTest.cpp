// File > Import log... on the real window: the video's start from a real video's metadata
// (or its file time), the counts shown before importing, the offset and the packet-to-moment
// alignment, the import replacing the recording, and Cancel half-way through a large log
// leaving the recording as it was while the window keeps answering.

#include "RecordingWindowSupport.h"

#include "app/main/ImportCommands.h"
#include "app/main/ImportLogDialog.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>

#include <utime.h>

namespace {

// Moments in these tests are this value plus an offset in milliseconds, so noon + 3000 is 12:00:03
// UTC.
constexpr std::int64_t noon = 1798718400000;  // 2026-12-31T12:00:00Z

// Drives the import dialog through its own controls, found by object name. `answers` holds the
// file names that the file dialogs give back, keyed by dialog title, and each test passes it to
// makeWindow so that no real file dialog needs a user.
struct ImportLogWindowTest : RecordingWindowFixture {
    DialogAnswers answers;

    // A 6-second video; with a creation date in its metadata when `created` is given.
    QString makeVideo(const char* name, const char* created)
    {
        const QString file = folder.filePath(QLatin1String(name));
        QStringList arguments{
            QStringLiteral("-v"), QStringLiteral("error"),
            QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=duration=6:size=160x120:rate=10")};
        // Without this tag the dialog has to work out the start from the file's modification time,
        // the case that a null `created` is there for.
        if (created)
            arguments << QStringLiteral("-metadata")
                      << QStringLiteral("creation_time=%1").arg(QLatin1String(created));
        arguments << file;
        QProcess ffmpeg;
        ffmpeg.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), arguments);
        // A missing ffmpeg, a run of more than 30 seconds and a non-zero exit code all give an
        // empty name, which a test can assert on before it opens the dialog.
        if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
            return {};
        return file;
    }

    QString writeLog(const char* name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(QLatin1String(name)));
        // The bytes are written without line-end translation, and a short write counts as a
        // failure. QFile flushes and closes when it leaves scope, so the log is complete by the
        // time the caller uses the name.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

    // Gives null when no dialog appears or when it is not ready within 15 seconds, so callers
    // assert on the result before they read a control.
    ImportLogDialog* openImport(const QString& log, const QString& video)
    {
        // Both answers have to be in place before the menu item is triggered. The search right
        // after the trigger expects the dialog to exist by then, while its reading and probing may
        // still be going on.
        answers.byTitle[ImportCommands::logTitle] = log.toStdString();
        answers.byTitle[ImportCommands::videoTitle] = video.toStdString();
        window->menuItem(QStringLiteral("mnuFileImport"))->trigger();
        auto* dialog = window->findChild<ImportLogDialog*>(QStringLiteral("ImportLogDialog"));
        if (!dialog)
            return nullptr;
        // Ready when the log is read and the video probed.
        if (!waitFor([&] { return !text(dialog, "packetsInside").isEmpty() && !dialog->busy(); },
                     15000))
            return nullptr;
        return dialog;
    }

    // Finds a control by type and object name, a label unless another type is given. A wrong name
    // or type gives null, so `text` needs the name of an existing label.
    template <typename T = QLabel>
    static T* control(QWidget* dialog, const char* name)
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    static QString text(QWidget* dialog, const char* name) { return control(dialog, name)->text(); }
};

// Against a video from 12:00:00 to 12:00:06 the packets fall at -1, 2, 4.5 and 7 seconds: one
// before, two inside, one after. The third line has another time form, with a space, a fraction
// and a separate R that does not become part of the packet.
const QByteArray smallLog = "2026-12-31T11:59:59Z AA>APRS:>before the video\n"
                            "2026-12-31T12:00:02Z N0CALL>APRS:!4903.50N/07201.75W>\n"
                            "2026-12-31 12:00:04.5 R N1CALL>APRS:!4903.60N/07201.75W>\n"
                            "not a log line\n"
                            "2026-12-31T12:00:07Z BB>APRS:>after the video\n";

TEST_F(ImportLogWindowTest, ShowsTheAlignmentLetsItBeAdjustedAndImports)
{
    window = makeWindow(&answers);
    const QString video = makeVideo("clip.mp4", "2026-12-31T12:00:00.000000Z");
    ASSERT_FALSE(video.isEmpty());
    ImportLogDialog* dialog = openImport(writeLog("igate.log", smallLog), video);
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(text(dialog, "videoStartSource"),
              QStringLiteral("From the video's creation date; length 6 s."));
    EXPECT_EQ(control<QDateTimeEdit>(dialog, "videoStart")->dateTime().toMSecsSinceEpoch(), noon);
    EXPECT_EQ(text(dialog, "logTimes"),
              QStringLiteral("The log holds 4 packets from 2026-12-31 11:59:59.000 UTC to "
                             "2026-12-31 12:00:07.000 UTC."));
    EXPECT_EQ(text(dialog, "packetsInside"),
              QStringLiteral("2 packets inside the video; left out: 1 packet before the video's "
                             "start, 1 packet after the video's end, 1 line without a "
                             "recognisable time."));

    // The camera was 2 s behind: the video ran from 12:00:02 to 12:00:08.
    control<QDoubleSpinBox>(dialog, "offset")->setValue(2);
    // The offset moves the video's start and not the packets, which now fall at -3, 0, 2.5 and 5
    // seconds. A packet exactly at the start therefore counts as inside.
    EXPECT_TRUE(text(dialog, "packetsInside").startsWith(QStringLiteral("3 packets inside")))
        << text(dialog, "packetsInside").toStdString();
    control<QDoubleSpinBox>(dialog, "offset")->setValue(3);
    // At 3 the packets fall at -4, -1, 1.5 and 4 seconds. No packet is left after the end, and the
    // text drops that group instead of naming a zero.
    EXPECT_TRUE(text(dialog, "packetsInside")
                    .startsWith(QStringLiteral("2 packets inside the video; left out: 2 packets "
                                               "before the video's start, 1 line")))
        << text(dialog, "packetsInside").toStdString();
    // Back to 0, so that the 3 expected after the alignment can only come from the button.
    control<QDoubleSpinBox>(dialog, "offset")->setValue(0);

    // "This packet was at this video moment": N1CALL's packet (the third) at 1.5 s.
    control<QSpinBox>(dialog, "packetNumber")->setValue(3);
    // Packet numbers count from 1 over the whole log, including packets outside the video: AA's
    // packet is number 1 although it is left out.
    EXPECT_EQ(text(dialog, "packetText"),
              QStringLiteral("2026-12-31 12:00:04.500 UTC  N1CALL>APRS:!4903.60N/07201.75W>"));
    control<QDoubleSpinBox>(dialog, "packetMoment")->setValue(1.5);
    control<QPushButton>(dialog, "alignPacket")->click();
    // The offset becomes the packet's time less the chosen moment, both in seconds from the
    // unshifted start: 4.5 - 1.5 = 3.
    EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>(dialog, "offset")->value(), 3);

    control<QPushButton>(dialog, "importButton")->click();
    // The window is searched instead of using `dialog`, because that pointer is no longer valid
    // once the dialog has been destroyed.
    ASSERT_TRUE(waitFor([&] { return !window->findChild<ImportLogDialog*>(); }, 15000));
    const Recording& recording = window->recording().recording();
    ASSERT_EQ(recording.entryCount(), 2u);
    // Entries count from 1 and their times run from the shifted start: 4.5 - 3 = 1.5 and 7 - 3 =
    // 4. Both values are exact in binary, so plain equality works.
    EXPECT_EQ(recording.entry(1), (RecordingEntry{1.5, "N1CALL>APRS:!4903.60N/07201.75W>"}));
    EXPECT_EQ(recording.entry(2), (RecordingEntry{4, "BB>APRS:>after the video"}));
    EXPECT_EQ(recording.videoStart(), noon + 3000);
    EXPECT_EQ(window->recording().videoFileName(), video.toStdString());
    EXPECT_TRUE(recording.hasUnsavedEntries());
    EXPECT_TRUE(closeMessage(*window));
}

TEST_F(ImportLogWindowTest, AnImportOverUnsavedEntriesAsksFirst)
{
    window = makeWindow(&answers);
    const QString video = makeVideo("clip.mp4", "2026-12-31T12:00:00.000000Z");
    const QString log = writeLog("igate.log", smallLog);
    ImportLogDialog* first = openImport(log, video);
    ASSERT_NE(first, nullptr);
    control<QPushButton>(first, "importButton")->click();
    ASSERT_TRUE(waitFor([&] { return !window->findChild<ImportLogDialog*>(); }, 15000));
    ASSERT_TRUE(closeMessage(*window));
    ASSERT_TRUE(window->recording().hasUnsavedEntries());

    // Used as a wait condition: it is false until the question is visible, then clicks the button
    // once and ends the wait.
    const auto answer = [&](QMessageBox::StandardButton button) {
        auto* question = window->findChild<QMessageBox*>(QStringLiteral("unsavedQuestion"));
        if (!question || !question->isVisible())
            return false;
        question->button(button)->click();
        return true;
    };
    // Kept: the second import waits in its dialog and the recording stays.
    ImportLogDialog* second = openImport(log, video);
    ASSERT_NE(second, nullptr);
    // The first import had offset 0 and put the start at noon. With 3 here, the recording's start
    // tells which of the two imports is in place.
    control<QDoubleSpinBox>(second, "offset")->setValue(3);
    control<QPushButton>(second, "importButton")->click();
    ASSERT_TRUE(waitFor([&] { return answer(QMessageBox::Cancel); }, 5000));
    expectNothingMore(100);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(window->recording().recording().videoStart(), noon);
    // Discarded: the import goes ahead.
    control<QPushButton>(second, "importButton")->click();
    ASSERT_TRUE(waitFor([&] { return answer(QMessageBox::Discard); }, 5000));
    ASSERT_TRUE(waitFor([&] { return !window->findChild<ImportLogDialog*>(); }, 15000));
    EXPECT_EQ(window->recording().recording().videoStart(), noon + 3000);
}

TEST_F(ImportLogWindowTest, WithoutACreationDateTheFileTimeMinusTheLengthIsNamed)
{
    window = makeWindow(&answers);
    const QString video = makeVideo("plain.mp4", nullptr);
    ASSERT_FALSE(video.isEmpty());
    // Modified at 12:00:06 UTC: the 6-second video started at noon.
    const struct utimbuf times = {1798718406, 1798718406};
    // This has to follow makeVideo, since writing the file sets its modification time anew.
    ASSERT_EQ(utime(video.toLocal8Bit().constData(), &times), 0);
    ImportLogDialog* dialog = openImport(writeLog("igate.log", smallLog), video);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, "videoStartSource"),
              QStringLiteral("From the file's modification time minus the video's length; "
                             "length 6 s."));
    // The length comes from probing the file, so the start may differ from noon by up to 100 ms.
    // Every packet is at least a second from either end of the video, so the count below does not
    // depend on that.
    EXPECT_NEAR(
        double(control<QDateTimeEdit>(dialog, "videoStart")->dateTime().toMSecsSinceEpoch()),
        double(noon), 100);
    EXPECT_TRUE(text(dialog, "packetsInside").startsWith(QStringLiteral("2 packets inside")));
}

TEST_F(ImportLogWindowTest, CancelHalfWayLeavesTheRecordingAndTheWindowAnswers)
{
    window = makeWindow(&answers);
    // One loaded entry gives the cancelled import something to leave alone; its station does not
    // occur in the large log.
    ASSERT_TRUE(writeRecording("before.vrx", {"1,N9OLD>APRS:!4903.50N/07201.75W>"}));
    answers.byTitle[loadTitle] = path("before.vrx");
    window->menuItem(QStringLiteral("mnuFileLoad"))->trigger();
    ASSERT_TRUE(waitForLoad(*window));
    ASSERT_EQ(window->recording().recording().entryCount(), 1u);

    QByteArray big;
    big.reserve(64 * 1000 * 1000);
    // A million lines keep the import busy long enough to be caught half-way. `i % 6` gives the
    // seconds 0 to 5, so every packet lies inside the 6-second video.
    for (int i = 0; i < 1000000; ++i)
        big += "2026-12-31T12:00:0" + QByteArray::number(i % 6) +
               "Z N0CALL>APRS:>a line of the large log, number " + QByteArray::number(i) + "\n";
    const QString video = makeVideo("clip.mp4", "2026-12-31T12:00:00.000000Z");
    ImportLogDialog* dialog = openImport(writeLog("big.log", big), video);
    ASSERT_NE(dialog, nullptr);

    // The timer can fire only while the event loop runs, so a count above 0 shows that the
    // window's thread was not held for the whole import.
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(10);
    control<QPushButton>(dialog, "importButton")->click();
    auto* progress = control<QProgressBar>(dialog, "importProgress");
    // The wait also ends when the import has finished, so one that is too quick fails at the next
    // assertion with its message and not by running out of time.
    ASSERT_TRUE(waitFor([&] { return progress->value() > 0 || !dialog->busy(); }, 15000));
    ASSERT_TRUE(dialog->busy()) << "the import ended before it could be cancelled";
    EXPECT_LT(progress->value(), progress->maximum());
    control<QPushButton>(dialog, "cancelButton")->click();
    ASSERT_TRUE(waitFor([&] { return !dialog->busy(); }, 15000));

    EXPECT_EQ(text(dialog, "importStatus"),
              QStringLiteral("The import was cancelled; the recording is unchanged."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_GT(ticks, 0);
    const Recording& recording = window->recording().recording();
    ASSERT_EQ(recording.entryCount(), 1u);
    EXPECT_EQ(recording.entry(1).line, "N9OLD>APRS:!4903.50N/07201.75W>");
    EXPECT_FALSE(recording.hasUnsavedEntries());

    // Closing the dialog in the middle of an import stops it too.
    control<QPushButton>(dialog, "importButton")->click();
    // The dialog has to be busy as soon as the click returns; otherwise closing it would only test
    // an idle dialog.
    ASSERT_TRUE(dialog->busy());
    dialog->close();
    ASSERT_TRUE(waitFor([&] { return !window->findChild<ImportLogDialog*>(); }, 15000));
    EXPECT_EQ(window->recording().recording().entryCount(), 1u);
}

}  // namespace
