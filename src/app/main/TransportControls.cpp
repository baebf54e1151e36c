/*
 * Connects a row of widgets to a media player and its audio output, in both directions. User
 * actions go straight to the player, and the widgets are updated from the player's own signals, so
 * they also follow changes made elsewhere. All moves by the user pass through seekTo(), which
 * emits moved(); positions the player reports only update the display. The player and the audio
 * output are used here but not owned.
 */
#include "app/main/TransportControls.h"

#include "base/DurationText.h"

#include <QAudioOutput>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

// The text is built from seconds: 90500 ms is passed on as 90.5.
QString clockText(qint64 milliseconds)
{
    return QString::fromStdString(durationText(double(milliseconds) / 1000.0));
}

// The slider counts milliseconds in an int: about 24 days, more than any video.
int sliderValue(qint64 milliseconds)
{
    // Negative values become 0 and values above 2147483647 are held there, so the conversion to
    // int cannot overflow.
    return int(std::clamp<qint64>(milliseconds, 0, std::numeric_limits<int>::max()));
}

}  // namespace

TransportControls::TransportControls(QMediaPlayer* player, QAudioOutput* audio, QWidget* parent)
    : QWidget(parent),
      playPause(new QToolButton(this)),
      seek(new QSlider(Qt::Horizontal, this)),
      time(new QLabel(this)),
      speed(new QComboBox(this)),
      mute(new QToolButton(this)),
      player_(player),
      audio_(audio)
{
    setObjectName(QStringLiteral("transport"));
    playPause->setObjectName(QStringLiteral("playPause"));
    seek->setObjectName(QStringLiteral("seek"));
    time->setObjectName(QStringLiteral("time"));
    speed->setObjectName(QStringLiteral("speed"));
    mute->setObjectName(QStringLiteral("mute"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(playPause);
    row->addWidget(seek, 1);
    row->addWidget(time);
    row->addWidget(speed);
    row->addWidget(mute);

    mute->setCheckable(true);
    mute->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    mute->setText(tr("Mute"));
    mute->setToolTip(tr("Mute"));
    // Until a duration is known the slider has nowhere to go.
    seek->setRange(0, 0);
    seek->setToolTip(tr("Drag to move the video; in Playback mode the grid follows"));
    time->setTextFormat(Qt::PlainText);
    for (double rate : speeds)
        speed->addItem(QString::number(rate) + QStringLiteral("\u00d7"), rate);
    // Index 1 is the rate 1.0 in `speeds`. It is selected before the signal is connected, so this
    // does not touch the player.
    speed->setCurrentIndex(1);
    speed->setToolTip(tr("Playback speed; the grid and the map follow the video at any speed"));
    // Qt's player takes a rate only while a video is loaded, so it is set again at each load.
    connect(speed, &QComboBox::currentIndexChanged, this, [this] { applySpeed(); });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia)
            applySpeed();
    });

    // The player's state decides, not the button's: the icon and text change only when the player
    // reports the new state.
    connect(playPause, &QToolButton::clicked, this, [this] {
        if (player_->playbackState() == QMediaPlayer::PlayingState)
            player_->pause();
        else
            player_->play();
    });
    // The two connections do not chase each other, because setting an unchanged value emits no
    // signal.
    connect(mute, &QToolButton::toggled, audio_, &QAudioOutput::setMuted);
    connect(audio_, &QAudioOutput::mutedChanged, this, [this](bool muted) {
        mute->setChecked(muted);
        mute->setIcon(
            style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    });
    // A drag moves the video when the slider is let go; clicks beside the handle, the wheel
    // and the keys move it at once.
    connect(seek, &QSlider::sliderReleased, this, [this] { seekTo(seek->value()); });
    // During a drag the SliderMove actions are skipped, leaving the seek to the release.
    // sliderPosition() is read because Qt emits this signal before value() has taken the new
    // position.
    connect(seek, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove || !seek->isSliderDown())
            seekTo(seek->sliderPosition());
    });
    connect(player_, &QMediaPlayer::positionChanged, this, &TransportControls::showPosition);
    connect(player_, &QMediaPlayer::durationChanged, this, &TransportControls::showDuration);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &TransportControls::showState);
    connect(player_, &QMediaPlayer::sourceChanged, this, &TransportControls::showState);
    showState();
    showTime();
}

void TransportControls::showState()
{
    const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
    playPause->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    playPause->setText(playing ? tr("Pause") : tr("Play"));
    playPause->setToolTip(playPause->text());
    playPause->setEnabled(!player_->source().isEmpty());
    seek->setEnabled(!player_->source().isEmpty());
}

void TransportControls::showPosition(qint64 milliseconds)
{
    // While the user holds the handle, playback must not pull it away. setValue() triggers no
    // slider action, so a reported position does not cause a seek.
    if (!seek->isSliderDown())
        seek->setValue(sliderValue(milliseconds));
    showTime();
}

void TransportControls::showDuration(qint64 milliseconds)
{
    // A page step is a tenth of the length but at least one second: 60000 ms for a video of ten
    // minutes, 1000 ms for one of five seconds.
    seek->setRange(0, sliderValue(milliseconds));
    seek->setPageStep(std::max(1000, sliderValue(milliseconds) / 10));
    showTime();
}

void TransportControls::showTime()
{
    time->setText(clockText(player_->position()) + QStringLiteral(" / ") +
                  clockText(player_->duration()));
}

// The player gets the position before moved() is emitted, so a listener that asks the player finds
// the move already requested.
void TransportControls::seekTo(int milliseconds)
{
    player_->setPosition(milliseconds);
    showTime();
    emit moved();
}

void TransportControls::applySpeed()
{
    // Without a selected entry the data converts to 0, which is no usable rate. A rate the player
    // already has is not set again.
    const double rate = speed->currentData().toDouble();
    if (rate > 0 && player_->playbackRate() != rate)
        player_->setPlaybackRate(rate);
}
