// The exports read by the programs they are for: GPSBabel reads the tracks, FFmpeg reads the
// subtitles and puts them beside a video.

#include "recording/Recording.h"
#include "recording/RecordingExport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Five entries from which the exports make three stations with four positions. N0CALL-9 moves and
// also sends a status without a position, KD0ABC reports an object whose name holds characters
// special to XML, and the last entry is earlier than the one before it, so the exports must not
// rely on the order given here.
Recording movingStations()
{
    Recording recording;
    recording.replace({
        {1, "N0CALL-9>APRS,WIDE2-1:!4903.50N/07201.75W>045/030/A=001200"},
        {2.5, "KD0ABC>APRS:;A&B<\"x\"  *092311z4903.70N/07203.00W>315/012"},
        {4, "N0CALL-9>APRS:>status only"},
        {7, "N0CALL-9>APRS,WIDE2-1:!4904.30N/07200.55W>045/034/A=001240"},
        {3, "N1CALL>APRS:=5130.00S/00007.50E-"},
    });
    return recording;
}

// The program's standard output; empty (and a failure) when it cannot run or fails.
QString run(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed";
        return {};
    }
    QProcess process;
    process.start(path, arguments);
    // False when the program could not start or ran longer than 30 s. The exit code means
    // something only once the program has finished, so it is tested second.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST(RecordingExportPeer, GpsBabelReadsOneTrackPerStationWithItsPoints)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("tracks.gpx"));
    ASSERT_TRUE(
        writeFileAtomically(file.toStdString(), tracksGpx(movingStations()), "The tracks").ok);

    // -t asks for tracks, and the output file "-" is standard output, the only stream that run
    // hands back.
    const QString read = run(QStringLiteral("gpsbabel"),
                             {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("gpx"),
                              QStringLiteral("-f"), file, QStringLiteral("-o"),
                              QStringLiteral("gpx"), QStringLiteral("-F"), QStringLiteral("-")});
    // Two points for N0CALL-9 and one each for the object and N1CALL; the status adds none.
    EXPECT_EQ(read.count(QStringLiteral("<trk>")), 3) << read.toStdString();
    EXPECT_EQ(read.count(QStringLiteral("<trkpt ")), 4);
    // The object's track bears the object's own name, not that of its sender KD0ABC.
    for (const char* name :
         {"<name>N0CALL-9</name>", "<name>A&amp;B&lt;&quot;x&quot;</name>", "<name>N1CALL</name>"})
        EXPECT_TRUE(read.contains(QLatin1String(name))) << name;
    // 5130.00S is 51 + 30/60 = 51.5 degrees south, and 00007.50E is 7.5/60 = 0.125 degrees east.
    EXPECT_TRUE(read.contains(QStringLiteral("lat=\"-51.500000000\" lon=\"0.125000000\"")));
}

TEST(RecordingExportPeer, FfmpegReadsTheCuesAndMuxesThemBesideAVideo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString cues = folder.filePath(QStringLiteral("cues.srt"));
    ASSERT_TRUE(
        writeFileAtomically(cues.toStdString(), subtitlesSrt(movingStations()), "The subtitles")
            .ok);

    const QString packets =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name:packet=pts_time,duration_time"),
             QStringLiteral("-of"), QStringLiteral("csv=p=0"), cues});
    // Start and length of each cue. A cue lasts until the next one starts: 1 to 2.5 is 1.5 s, 2.5
    // to 3 is 0.5 s. The status at 4 s makes no cue and does not end the one from 3 to 7, and the
    // last cue gets 5 s. The codec name comes last because ffprobe prints packets before streams.
    EXPECT_EQ(packets.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("1.000000,1.500000"), QStringLiteral("2.500000,0.500000"),
                           QStringLiteral("3.000000,4.000000"), QStringLiteral("7.000000,5.000000"),
                           QStringLiteral("subrip")}));

    const QString video = folder.filePath(QStringLiteral("clip.mp4"));
    const QString muxed = folder.filePath(QStringLiteral("with-cues.mkv"));
    // FFmpeg draws its own 8 s test picture, so no sample video is needed. The returned text is
    // dropped here, as run itself reports a failure.
    run(QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=duration=8:size=160x120:rate=10"), video});
    // The two -map options take the streams of both inputs, and -c copy keeps the subtitles as
    // SubRip, which Matroska can hold unchanged.
    run(QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), video,
         QStringLiteral("-i"), cues, QStringLiteral("-map"), QStringLiteral("0"),
         QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("copy"),
         muxed});
    const QString streams =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_type,codec_name"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), muxed});
    // ffprobe prints the fields in its own order, the codec name before the type, whatever order
    // was asked for.
    EXPECT_TRUE(streams.contains(QStringLiteral("subrip,subtitle"))) << streams.toStdString();
}

TEST(RecordingExportPeer, GpsBabelReadsEachPointsTimeAndAltitude)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Recording recording = movingStations();
    recording.setVideoStart(1798761599000);  // 2026-12-31T23:59:59Z: the points cross the year
    const QString file = folder.filePath(QStringLiteral("timed.gpx"));
    ASSERT_TRUE(writeFileAtomically(file.toStdString(), tracksGpx(recording), "The tracks").ok);

    const QString read = run(QStringLiteral("gpsbabel"),
                             {QStringLiteral("-t"), QStringLiteral("-i"), QStringLiteral("gpx"),
                              QStringLiteral("-f"), file, QStringLiteral("-o"),
                              QStringLiteral("unicsv"), QStringLiteral("-F"), QStringLiteral("-")});
    std::vector<std::string> rows;
    for (const QString& row : read.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.push_back(row.trimmed().toStdString());
    // The heading and four points, listed track by track and not by time.
    ASSERT_EQ(rows.size(), 5u) << read.toStdString();
    EXPECT_EQ(rows[0], "No,Latitude,Longitude,Altitude,Date,Time");
    // One second after the video start is midnight. A=001200 is in feet: 1200 * 0.3048 = 365.76,
    // shown as 365.8 m. 4903.50N is 49 + 3.5/60 = 49.058333.
    EXPECT_EQ(rows[1], "1,49.058333,-72.029167,365.8,2027/01/01,00:00:00");
    EXPECT_EQ(rows[2], "2,49.071667,-72.009167,378.0,2027/01/01,00:00:06");
    // The object's packet carries no altitude, so that field must stay empty instead of reading 0.
    // Its half second survives: 23:59:59 + 2.5 s is 00:00:01.500.
    EXPECT_EQ(rows[3], "3,49.061667,-72.050000,,2027/01/01,00:00:01.500");
    EXPECT_EQ(rows[4], "4,-51.500000,0.125000,,2027/01/01,00:00:02");
}
