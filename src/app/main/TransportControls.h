#pragma once

#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;

// The player's control bar: play/pause, a seek slider with the position and the length of
// the media (h:mm:ss), and mute. It works on Qt's player directly; the recording follows
// a moved position by itself at its next tick.
class TransportControls final : public QWidget {
    Q_OBJECT
public:
    TransportControls(QMediaPlayer* player, QAudioOutput* audio, QWidget* parent = nullptr);

    QToolButton* const playPause;
    QSlider* const seek;
    QLabel* const time;
    QToolButton* const mute;

private:
    void showState();
    void showPosition(qint64 milliseconds);
    void showDuration(qint64 milliseconds);
    void showTime();
    void seekTo(int milliseconds);

    QMediaPlayer* const player_;
    QAudioOutput* const audio_;
};
