#pragma once

#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QComboBox;
class QSlider;
class QToolButton;

// The player's control bar: play/pause, a seek slider with the position and the length of
// the media (h:mm:ss), the playback speed and mute. It works on Qt's player directly and
// tells when the user moved the video, so that the replay follows at once.
class TransportControls final : public QWidget {
    Q_OBJECT
public:
    TransportControls(QMediaPlayer* player, QAudioOutput* audio, QWidget* parent = nullptr);

    QToolButton* const playPause;
    QSlider* const seek;
    QLabel* const time;
    QComboBox* const speed;
    QToolButton* const mute;

    // The speeds offered, as rates of the player.
    static constexpr double speeds[] = {0.5, 1.0, 2.0, 4.0};

signals:
    // After the user moved the video with the slider, the wheel or the keys.
    void moved();

private:
    void showState();
    void showPosition(qint64 milliseconds);
    void showDuration(qint64 milliseconds);
    void showTime();
    void seekTo(int milliseconds);
    void applySpeed();

    QMediaPlayer* const player_;
    QAudioOutput* const audio_;
};
