#pragma once
// The media player beside the station grid: Qt's QMediaPlayer drawing into a video widget,
// with room for a control bar below the picture, seen by the recording as a MediaClock.

#include "recording/MediaClock.h"

#include <QMediaPlayer>
#include <QWidget>

class QAudioOutput;
class QVBoxLayout;
class QVideoWidget;

class MediaPlayer final : public QWidget, public MediaClock {
    Q_OBJECT
public:
    explicit MediaPlayer(QWidget* parent = nullptr);

    // Seconds from the start of the media, to the millisecond the player reports.
    double position() const override;
    double duration() const override;
    // Loads a local file (UTF-8 path) and plays it from the start.
    void play(const std::string& fileName) override;
    void stop() override;
    // Stops and empties the player: its play button and slider are off until the next play().
    void unload() override;

    QMediaPlayer* player() const { return player_; }
    QAudioOutput* audioOutput() const { return audio_; }
    QVideoWidget* videoWidget() const { return video_; }
    // Puts `controls` below the picture, inside the player's area.
    void addControls(QWidget* controls);

signals:
    // Every change of the player's state; Stopped also arrives at the end of the media and
    // after a file that cannot be played.
    void playStateChanged(PlayState state);
    // A file that cannot be played, with the player's reason, for a message box.
    void playbackFailed(const QString& message);

private:
    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString& errorString);

    QVideoWidget* const video_;
    QVBoxLayout* const layout_;
    QMediaPlayer* const player_;
    QAudioOutput* const audio_;
    bool starting_ = false;
};
