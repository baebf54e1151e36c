/*
 * Finds a video's start time and length by loading the file into a media player, with a timer as
 * the time limit. probe() starts the timer and then the load; the player's status or the timeout
 * leads to finish(), directly or through loaded(), and finish() emits the answer. The running
 * timer also marks a probe as open: status changes that come while it is stopped are ignored.
 */
#include "platform/VideoStartProbe.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int timeoutMs = 10000;

}  // namespace

VideoStartProbe::VideoStartProbe(QObject* parent)
    : QObject(parent),
      player_(new QMediaPlayer(this)),
      timeout_(new QTimer(this))
{
    timeout_->setSingleShot(true);
    connect(timeout_, &QTimer::timeout, this, [this] {
        finish(
            {false, QStringLiteral("The video \"%1\" could not be read in time.").arg(fileName_)});
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (!timeout_->isActive())
                    return;
                if (status == QMediaPlayer::LoadedMedia)
                    loaded();
                else if (status == QMediaPlayer::InvalidMedia)
                    finish({false, QStringLiteral("The video \"%1\" cannot be read: %2")
                                       .arg(fileName_, player_->errorString())});
            });
}

VideoStartProbe::~VideoStartProbe() = default;

void VideoStartProbe::probe(const QString& fileName)
{
    fileName_ = fileName;
    if (!QFileInfo(fileName).isFile()) {
        timeout_->stop();
        // Told after the caller has connected and returned, as every other answer is.
        QTimer::singleShot(0, this, [this, fileName] {
            finish({false, QStringLiteral("The video \"%1\" does not exist.").arg(fileName)});
        });
        return;
    }
    // Started before the source is set, because the status handler drops whatever comes while the
    // timer is not running.
    timeout_->start(timeoutMs);
    player_->setSource(QUrl::fromLocalFile(fileName));
}

void VideoStartProbe::loaded()
{
    VideoStart start;
    start.ok = true;
    start.durationSeconds = double(std::max<qint64>(player_->duration(), 0)) / 1000;
    const QDateTime created = player_->metaData().value(QMediaMetaData::Date).toDateTime();
    if (created.isValid()) {
        start.utcMillis = created.toMSecsSinceEpoch();
        start.fromMetadata = true;
    } else {
        // A file modified at 12:10:00 with a length of 600000 ms gives 12:00:00; with an unknown
        // length the modification time itself is the start.
        start.utcMillis = QFileInfo(fileName_).lastModified().toMSecsSinceEpoch() -
                          std::max<qint64>(player_->duration(), 0);
    }
    finish(start);
}

void VideoStartProbe::finish(VideoStart start)
{
    // Stopped first, so that a status change caused by clearing the source is not taken for an
    // answer.
    timeout_->stop();
    player_->setSource(QUrl());
    emit finished(start);
}

QString VideoStartProbe::sourceText(const VideoStart& start)
{
    return start.fromMetadata
               ? QStringLiteral("the video's creation date")
               : QStringLiteral("the file's modification time minus the video's length");
}
