// vistrel-import as a script runs it: a real video made by ffmpeg, a text log, the counts on
// standard error, the recording written, and the exit status when something is wrong.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    // Stays -1 when the tool does not start, does not finish in time or crashes, so a test
    // expecting 0, 1 or 2 fails.
    int exitCode = -1;
    QString errors;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(VISTREL_IMPORT_TOOL), arguments);
    ToolRun run;
    // False after 30 seconds or when the program could not start; errors is then empty, and a tool
    // still running is killed as the QProcess goes out of scope.
    if (!tool.waitForFinished(30000))
        return run;
    // Qt's exit code means something only after a normal exit, so a crash is mapped to -1.
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(tool.readAllStandardError());
    return run;
}

struct ImportToolTest : testing::Test {
    QTemporaryDir folder;

    QString file(const char* name) const { return folder.filePath(QLatin1String(name)); }

    bool write(const char* name, const QByteArray& bytes) const
    {
        QFile out(file(name));
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

    // A missing file and an empty one both give an empty array; use QFile::exists to tell them
    // apart.
    QByteArray read(const char* name) const
    {
        QFile in(file(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Renders ten seconds of ffmpeg's test pattern with a fixed creation date, from which the tool
    // is expected to take the video's start. Returns false when ffmpeg is not found, fails or
    // takes longer than 30 seconds.
    bool makeVideo(const char* name)
    {
        QProcess ffmpeg;
        ffmpeg.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=duration=10:size=160x120:rate=10"),
                      QStringLiteral("-metadata"),
                      QStringLiteral("creation_time=2026-12-31T23:59:55.000000Z"), file(name)});
        return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
    }
};

TEST_F(ImportToolTest, WritesTheRecordingAndReportsTheCounts)
{
    ASSERT_TRUE(makeVideo("clip.mp4"));
    // Across midnight and the year, one line before the video, one after, one without a time.
    ASSERT_TRUE(write("aprsis.log", "2026-12-31T23:59:50Z EARLY>APRS:>before\r\n"
                                    "2026-12-31T23:59:58Z N0CALL>APRS:!4903.50N/07201.75W>\r\n"
                                    "20270101000002: N1CALL>APRS:!4903.60N/07201.75W>\r\n"
                                    "garbage\r\n"
                                    "2027-01-01 00:00:06 R LATE>APRS:>after\r\n"));
    // The offset of -1 moves the start from 23:59:55 to 23:59:54, so the ten seconds end at
    // 00:00:04. EARLY at 23:59:50 falls before that span and LATE at 00:00:06 after it.
    const ToolRun run = runTool({file("aprsis.log"), QStringLiteral("--video"), file("clip.mp4"),
                                 QStringLiteral("--offset"), QStringLiteral("-1"),
                                 QStringLiteral("-o"), file("out.vrx")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The message gives the creation date unshifted with the offset beside it, whereas the
    // recording's first line holds the shifted start.
    EXPECT_TRUE(run.errors.contains(QStringLiteral(
        "Video start: 2026-12-31T23:59:55Z (the video's creation date), length 10 s, offset -1 s")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(
        QStringLiteral("2 packets inside the video; left out: 1 packet before the video's "
                       "start, 1 packet after the video's end, 1 line without a recognisable "
                       "time.")))
        << run.errors.toStdString();
    // Times are seconds from the shifted start: 23:59:58 less 23:59:54 gives 4, and 00:00:02 on
    // the next day gives 8. The comparison is byte for byte, CR LF included.
    EXPECT_EQ(read("out.vrx"), QByteArray("#video-start 2026-12-31T23:59:54Z\r\n"
                                          "4,N0CALL>APRS:!4903.50N/07201.75W>\r\n"
                                          "8,N1CALL>APRS:!4903.60N/07201.75W>\r\n"));
}

TEST_F(ImportToolTest, FailsClearlyAndWritesNothing)
{
    ASSERT_TRUE(write("a.log", "2026-12-31T23:59:58Z N0CALL>APRS:>x\n"));
    // The log is readable and no start is given, so the absent video is what stops this run.
    const ToolRun noVideo = runTool({file("a.log"), QStringLiteral("--video"), file("none.mp4"),
                                     QStringLiteral("-o"), file("out.vrx")});
    EXPECT_EQ(noVideo.exitCode, 1);
    EXPECT_TRUE(noVideo.errors.contains(QStringLiteral("does not exist. Give its start with "
                                                       "--video-start.")))
        << noVideo.errors.toStdString();
    // A decimal comma is refused as a usage error with status 2, although the video is absent here
    // as well; the other failures give 1.
    const ToolRun badOffset = runTool({file("a.log"), QStringLiteral("--video"), file("none.mp4"),
                                       QStringLiteral("--offset"), QStringLiteral("1,5"),
                                       QStringLiteral("-o"), file("out.vrx")});
    EXPECT_EQ(badOffset.exitCode, 2);
    EXPECT_TRUE(badOffset.errors.contains(QStringLiteral("--offset needs a number of seconds")));
    // With --video-start given, the absent video is no longer the error reported, and the
    // unreadable log is.
    const ToolRun noLog =
        runTool({file("missing.log"), QStringLiteral("--video"), file("none.mp4"),
                 QStringLiteral("--video-start"), QStringLiteral("2026-12-31T23:59:55Z"),
                 QStringLiteral("-o"), file("out.vrx")});
    EXPECT_EQ(noLog.exitCode, 1);
    EXPECT_TRUE(noLog.errors.contains(QStringLiteral("The log could not be read")))
        << noLog.errors.toStdString();
    // All three runs name the same output file, so this one check covers them all.
    EXPECT_FALSE(QFile::exists(file("out.vrx")));
}

}  // namespace
