// A log written by Dire Wolf itself (`direwolf -l DIR`, fed gen_packets audio) imported as a
// recording: every row with a position becomes an entry that decodes to the row's station
// at the row's position, at the row's time on the video.

#include "DireWolfFeed.h"

#include "aprs/Decoder.h"
#include "recording/LogImport.h"
#include "recording/LogLine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

namespace {

// Reads the number at the front of the text. from_chars ignores the process locale, so the point
// in "49.05" is a decimal point under a German locale too; text that does not begin with a number
// gives 0.
double number(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Joins degrees, minutes and seconds into signed decimal degrees. The sign sits on the degrees
// alone, so the size is summed first and negated last: -72, 1, 45 gives -(72 + 1/60 + 45/3600) =
// -72.029167. signbit also sees the sign of -0.0, which a test for less than zero would lose for
// places within a degree of the equator or the prime meridian.
double degreesOf(double degrees, double minutes, double seconds)
{
    const double size = std::fabs(degrees) + minutes / 60 + seconds / 3600;
    return std::signbit(degrees) ? -size : size;
}

}  // namespace

TEST(DireWolfLogImport, EveryLoggedPositionBecomesAnEntryForItsStation)
{
    if (const std::string why = direWolfUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logs = dir.filePath(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    const QByteArray audio = direWolfFeedAudio(dir);
    ASSERT_FALSE(audio.isEmpty());
    {
        // Port 0 turns both network services off, so the run needs no free port. The block ends
        // the engine before its log is opened below.
        DireWolfEngine engine(dir, QStringLiteral("AGWPORT 0\nKISSPORT 0\n"),
                              {QStringLiteral("-l"), logs});
        ASSERT_TRUE(engine.started());
        engine.feed(audio);
        ASSERT_TRUE(engine.waitForLog("last byte kept", 60000)) << engine.log().toStdString();
    }
    const QStringList files = QDir(logs).entryList({QStringLiteral("*.log")}, QDir::Files);
    // Only files.front() is read from here on, so a second log would leave rows unchecked.
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    const std::string log = QDir(logs).filePath(files.front()).toStdString();

    // The rows as Dire Wolf wrote them.
    QFile file(QString::fromStdString(log));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_TRUE(DireWolfCsv::isHeader(lines.front().toStdString()));
    const std::vector<std::string> columns = csvFields(lines.front().trimmed().toStdString());
    // Finds a field's index by its heading, so the test does not depend on the order of the
    // columns.
    const auto column = [&](const char* name) {
        return std::size_t(std::find(columns.begin(), columns.end(), name) - columns.begin());
    };
    struct Row {
        double utime;
        std::string name;
        double latitude;
        double longitude;
    };
    std::vector<Row> withPosition;
    std::size_t without = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // split leaves an empty last element behind the final line break; it is no row and must
        // not count as one without a position.
        if (lines[i].trimmed().isEmpty())
            continue;
        const std::vector<std::string> fields = csvFields(lines[i].trimmed().toStdString());
        // Dire Wolf logs the latitude alone of a Mic-E packet whose longitude it cannot read.
        if (fields[column("latitude")].empty() || fields[column("longitude")].empty()) {
            ++without;
            continue;
        }
        withPosition.push_back({number(fields[column("utime")]), fields[column("name")],
                                number(fields[column("latitude")]),
                                number(fields[column("longitude")])});
    }
    // Positions of every kind the feed holds, and statuses, messages and telemetry without.
    ASSERT_GE(withPosition.size(), 10u);
    ASSERT_GE(without, 3u);

    // The video is taken to start 60 s before the first row. With a utime of 1000 that is 1000000
    // - 60000 = 940000 ms, which puts the first entry 60 s into the recording.
    const auto start = static_cast<std::int64_t>(withPosition.front().utime * 1000) - 60000;
    const LogImportResult imported = importLog(log, LogTimes{}, {start, 0, 0}, {});
    ASSERT_TRUE(imported.ok) << imported.message;
    // The importer must leave out as many rows for want of a position as were counted here, and
    // none for another reason.
    EXPECT_EQ(imported.counts.withoutPosition, without);
    EXPECT_EQ(imported.counts.withoutTime, 0u);
    EXPECT_EQ(imported.counts.notPackets, 0u);
    // Fatal on a mismatch, because the loop below pairs rows and entries by index.
    ASSERT_EQ(imported.recording.entryCount(), withPosition.size());

    Decoder decoder;
    decoder.initDecoder();
    for (std::size_t i = 0; i < withPosition.size(); ++i) {
        const Row& row = withPosition[i];
        // Entries are numbered from 1, the rows from 0.
        const RecordingEntry& entry = imported.recording.entry(i + 1);
        SCOPED_TRACE(entry.line);
        // An entry's position is in seconds from the video start, which is held in milliseconds:
        // 1000 - 940000 / 1000 = 60. The comparison is exact.
        EXPECT_EQ(entry.position, row.utime - double(start) / 1000);
        std::string line = entry.line;
        ASSERT_TRUE(decoder.decodeLine(line));
        const PacketFields& fields = decoder.fields();
        EXPECT_EQ(fields.stationName, row.name);
        // A ten-thousandth of a degree is about 11 m of latitude, which leaves room for rounding
        // in the log and in the packet.
        EXPECT_NEAR(degreesOf(fields.latDegrees, fields.latMinutes, fields.latSeconds),
                    row.latitude, 0.0001);
        EXPECT_NEAR(degreesOf(fields.lonDegrees, fields.lonMinutes, fields.lonSeconds),
                    row.longitude, 0.0001);
    }
}
