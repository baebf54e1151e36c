#pragma once
// Makes the replay follow the video between the playback timer's ticks: every position the
// player reports while the replay runs, and a position the user moved it to with the
// transport controls, also while it is paused or stopped.

#include <QObject>

class QMediaPlayer;
class RecordingControl;
class TransportControls;

class ReplayFollower final : public QObject {
    Q_OBJECT
public:
    ReplayFollower(RecordingControl& recording, QMediaPlayer* player, TransportControls* controls,
                   QObject* parent);

private:
    void positionChanged();

    RecordingControl& recording_;
    // Set when the user moved the video, until the player reports the new position.
    bool moved_ = false;
};
