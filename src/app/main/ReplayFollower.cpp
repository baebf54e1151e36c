#include "app/main/ReplayFollower.h"

#include "app/main/TransportControls.h"
#include "recording/RecordingControl.h"

#include <QMediaPlayer>

ReplayFollower::ReplayFollower(RecordingControl& recording, QMediaPlayer* player,
                               TransportControls* controls, QObject* parent)
    : QObject(parent),
      recording_(recording)
{
    connect(player, &QMediaPlayer::positionChanged, this, &ReplayFollower::positionChanged);
    connect(controls, &TransportControls::moved, this, [this] {
        // The player may report the new position only later.
        moved_ = true;
        recording_.tick();
    });
}

void ReplayFollower::positionChanged()
{
    // A stop sets the position back to 0 too; that is no move of the user's, and the picture
    // of the end stays until the next Play.
    if (!recording_.timerRunning() && !moved_)
        return;
    moved_ = false;
    recording_.tick();
}
