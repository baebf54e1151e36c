#include "platform/MediaPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

PlayState toPlayState(QMediaPlayer::PlaybackState state)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        return PlayState::Playing;
    case QMediaPlayer::PausedState:
        return PlayState::Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return PlayState::Stopped;
}

}  // namespace

MediaPlayer::MediaPlayer(QWidget* parent)
    : QWidget(parent),
      video_(new QVideoWidget(this)),
      layout_(new QVBoxLayout(this)),
      player_(new QMediaPlayer(this)),
      audio_(new QAudioOutput(this))
{
    setObjectName(QStringLiteral("MediaPlayer1"));
    video_->setObjectName(QStringLiteral("video"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(video_, 1);
    player_->setObjectName(QStringLiteral("mediaPlayer"));
    player_->setVideoOutput(video_);
    player_->setAudioOutput(audio_);
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (!starting_)
                    emit playStateChanged(toPlayState(state));
            });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &MediaPlayer::onMediaStatusChanged);
    connect(player_, &QMediaPlayer::errorOccurred, this, &MediaPlayer::onError);
}

double MediaPlayer::position() const
{
    return static_cast<double>(player_->position()) / 1000.0;
}

double MediaPlayer::duration() const
{
    return static_cast<double>(player_->duration()) / 1000.0;
}

void MediaPlayer::play(const std::string& fileName)
{
    const QString name = QString::fromStdString(fileName);
    // Stopping the video that plays is part of starting the next one, not an end of play
    // that should stop the playback timer. The stop also makes the same file start over.
    starting_ = true;
    player_->stop();
    player_->setSource(QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath()));
    starting_ = false;
    player_->play();
}

void MediaPlayer::stop()
{
    player_->stop();
}

void MediaPlayer::unload()
{
    player_->stop();
    player_->setSource(QUrl());
}

void MediaPlayer::addControls(QWidget* controls)
{
    layout_->addWidget(controls);
}

void MediaPlayer::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    // A file that cannot be played leaves the player saying it plays; stopping it makes the
    // state true and lets the playback timer stop.
    if (status == QMediaPlayer::InvalidMedia &&
        player_->playbackState() != QMediaPlayer::StoppedState)
        player_->stop();
}

void MediaPlayer::onError(QMediaPlayer::Error error, const QString& errorString)
{
    if (error == QMediaPlayer::NoError)
        return;
    const QString file = player_->source().toLocalFile();
    emit playbackFailed(tr("The video \"%1\" cannot be played: %2").arg(file, errorString));
    if (player_->playbackState() != QMediaPlayer::StoppedState)
        player_->stop();
}
