// vistrel-import LOG --video FILE [--offset SECONDS] [--video-start TIME] [--local]
//                -o RECORDING
// Makes a recording of another program's log for a video, as File > Import log... does, for
// scripts: the video's start from its creation date (else the file's modification time minus
// its length), the counts on standard error, exit status 0 when the recording was written.

#include "platform/QtLocalTimeZone.h"
#include "platform/VideoStartProbe.h"
#include "recording/LogImport.h"
#include "recording/RecordingFile.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Takes the text without a line end, which is added here, and writes it in the locale's 8-bit
// encoding to standard error, so that standard output stays unused.
void say(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

// The whole text has to be one number. std::from_chars ignores the locale and takes neither a
// leading blank nor a plus sign: "-2.5" gives -2.5, while "1,5" stops at the comma and gives
// nullopt, as do "+2", "3s" and an empty text.
std::optional<double> secondsFrom(const QString& text)
{
    const std::string bytes = text.toStdString();
    double value = 0;
    const auto [end, ec] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    // from_chars also reads "inf" and "nan" without an error, hence the isfinite test; a number
    // too large for a double, such as "1e999", is caught by ec.
    if (bytes.empty() || ec != std::errc() || end != bytes.data() + bytes.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The checked command line. main fills it before the probe starts, and importFor only reads it.
struct Request {
    QString log;
    QString video;
    QString output;
    double offsetSeconds = 0;
    // Empty unless --video-start was given. When set it wins over the probed start and lets the
    // import go on after a failed probe.
    std::optional<std::int64_t> givenStart;
    bool local = false;
};

// Runs once the probe has finished. The result becomes the exit status: 1 when no start is known,
// the import fails or the file is not saved, otherwise 0.
int importFor(const Request& request, const VideoStart& probed)
{
    if (!probed.ok && !request.givenStart) {
        say(probed.error + QStringLiteral(" Give its start with --video-start."));
        return 1;
    }
    VideoAlignment alignment;
    // With a given start and a failed probe the length is unknown and goes on as 0, which the
    // message below then shows.
    alignment.durationSeconds = probed.ok ? probed.durationSeconds : 0;
    alignment.offsetSeconds = request.offsetSeconds;
    alignment.videoStartUtcMillis = request.givenStart ? *request.givenStart : probed.utcMillis;
    const QString source = request.givenStart ? QStringLiteral("given with --video-start")
                                              : VideoStartProbe::sourceText(probed);
    // The two strings in one arg() call fill %1 and %2; each later call takes the lowest marker
    // left, so the length must come before the offset. The start is printed without the offset
    // added.
    say(QStringLiteral("Video start: %1 (%2), length %3 s, offset %4 s")
            .arg(QString::fromStdString(isoUtcText(alignment.videoStartUtcMillis)), source)
            .arg(alignment.durationSeconds)
            .arg(alignment.offsetSeconds));

    QtLocalTimeZone zone;
    // Holds the address of zone, which therefore has to live until importLog returns.
    const LogTimes times{request.local, &zone};
    const LogImportResult imported = importLog(request.log.toStdString(), times, alignment, {});
    if (!imported.ok) {
        say(QString::fromStdString(imported.message));
        return 1;
    }
    say(QString::fromStdString(importSummary(imported.counts, imported.window)));
    Recording recording = imported.recording;
    const RecordingFileResult saved = SaveRecording(recording, request.output.toStdString());
    // A message is shown after a successful save too; saved.ok alone decides the status.
    if (!saved.message.empty())
        say(QString::fromStdString(saved.message));
    return saved.ok ? 0 : 1;
}

}  // namespace

// Checks the options first and returns 2 for a bad one before the video is touched. The import
// itself happens inside the event loop, when the probe reports its result.
int main(int argc, char** argv)
{
    // The tool shows nothing; the media player needs a platform all the same.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so QT_QPA_PLATFORM has to be set before it; a
    // value the user has set is kept.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vistrel-import"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes a recording of a Dire Wolf CSV log or a log of timestamped monitor lines, each "
        "packet at its time minus the video's start."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("The log to import."));
    const QCommandLineOption video(QStringLiteral("video"),
                                   QStringLiteral("The video the recording is for."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption offset(
        QStringLiteral("offset"),
        QStringLiteral("Seconds added to the video's start (the camera's clock was behind)."),
        QStringLiteral("SECONDS"), QStringLiteral("0"));
    const QCommandLineOption start(
        QStringLiteral("video-start"),
        QStringLiteral("The video's start, e.g. 2026-12-31T12:00:00Z, in place of its metadata."),
        QStringLiteral("TIME"));
    const QCommandLineOption local(
        QStringLiteral("local"),
        QStringLiteral("Times in the log that name no zone are local time (default: UTC)."));
    const QCommandLineOption output(QStringLiteral("o"),
                                    QStringLiteral("The recording file to write."),
                                    QStringLiteral("RECORDING"));
    parser.addOptions({video, offset, start, local, output});
    // Handles --help and unknown options itself and ends the program there.
    parser.process(app);

    Request request;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1 || !parser.isSet(video) || !parser.isSet(output)) {
        say(QStringLiteral("Usage: vistrel-import LOG --video FILE [--offset SECONDS] "
                           "[--video-start TIME] [--local] -o RECORDING"));
        return 2;
    }
    request.log = positional.front();
    request.video = parser.value(video);
    request.output = parser.value(output);
    request.local = parser.isSet(local);
    // Without --offset this reads the option's default "0", so a missing option passes as no
    // shift.
    const std::optional<double> seconds = secondsFrom(parser.value(offset));
    if (!seconds) {
        say(QStringLiteral("--offset needs a number of seconds, not \"%1\".")
                .arg(parser.value(offset)));
        return 2;
    }
    request.offsetSeconds = *seconds;
    if (parser.isSet(start)) {
        request.givenStart = parseIsoUtc(parser.value(start).toStdString());
        if (!request.givenStart) {
            say(QStringLiteral("--video-start needs a time such as 2026-12-31T12:00:00Z, not "
                               "\"%1\".")
                    .arg(parser.value(start)));
            return 2;
        }
    }

    VideoStartProbe probe;
    // Connected before probe() is called so that no result is missed. request is captured by
    // reference and outlives the event loop.
    QObject::connect(&probe, &VideoStartProbe::finished, &app, [&](const VideoStart& probed) {
        QCoreApplication::exit(importFor(request, probed));
    });
    probe.probe(request.video);
    // Returns the value handed to exit() above.
    return app.exec();
}
