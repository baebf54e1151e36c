#pragma once
// The Live, Recording and Playback modes, the Live, Record and Play buttons, the playback
// tick and the player's stop notification, with the recording and its file. The window
// shows the dialogs and message boxes and calls in here with what the user chose; the mode
// and the timer's on/off state live here and the window mirrors them.

#include "recording/MediaClock.h"
#include "recording/PlaybackCursor.h"
#include "recording/Recording.h"
#include "recording/RecordingFile.h"

#include <functional>
#include <string>
#include <string_view>

class PacketIntake;

enum class RecordingMode { Live, Playback, Recording };

struct FileDialogRequest {
    std::string title;
    std::string defaultSuffix;  // without the dot
    std::string nameFilter;     // "Description (*.ext);;All files (*)"
    std::string startName;
};

class RecordingControl {
public:
    static constexpr std::string_view agwpeWarning = "Please connect to AGWPE first";
    static constexpr std::string_view closeQuestion =
        "The recording holds entries that are not saved. Save them before closing?";
    static constexpr std::string_view loadQuestion =
        "The recording holds entries that are not saved. Save them before loading another?";
    static constexpr int timerIntervalMs = 1000;

    RecordingControl(MediaClock& clock, PacketIntake& intake);

    // Called after the mode, the timer's state or the window title changed.
    std::function<void()> onChanged;

    RecordingMode mode() const { return mode_; }
    // The Mode menu: exactly one mode is on.
    void setMode(RecordingMode mode);

    // Installed as packet intake's capture: appends the line with the media position
    // while the mode is Recording.
    void captureLine(std::string_view line);

    // The open dialog for a video (Record, and Play before any video was chosen).
    FileDialogRequest videoDialog() const;
    // The video last chosen with Record or Play; empty before.
    const std::string& videoFileName() const { return videoFileName_; }

    // "Live": plays the video last chosen; false (nothing done) when none was chosen.
    bool live();
    // "Record", after the AGWPE warning and the dialog: plays `videoFile` in Recording
    // mode. The entries recorded before stay; new ones follow them.
    void record(const std::string& videoFile);
    // "Play": from entry 0, plays `videoFile` in Playback mode and turns the timer on.
    void play(const std::string& videoFile);

    bool timerRunning() const { return timerRunning_; }
    // Every timerIntervalMs while the timer runs: feeds the line of the entry whose
    // interval holds the media position to packet intake, also when it is the same
    // line as on the last tick.
    void tick();
    // The player's notification: a stop in Playback mode turns the timer off.
    void playStateChanged(PlayState state);

    FileDialogRequest saveDialog() const;
    FileDialogRequest loadDialog() const;
    // After the dialog returned a name; a cancelled dialog calls neither.
    RecordingFileResult save(const std::string& fileName);
    RecordingFileResult load(const std::string& fileName);

    // "Vistrel", then " - " and the recording's file name when it has one (or "untitled"
    // while it holds unsaved entries), and "*" while entries are not saved.
    std::string windowTitle() const;
    // True when closing would throw away recorded entries.
    bool hasUnsavedEntries() const { return recording_.hasUnsavedEntries(); }

    const Recording& recording() const { return recording_; }
    const PlaybackCursor& cursor() const { return cursor_; }

private:
    void setTimerRunning(bool running);
    void changed();

    MediaClock& clock_;
    PacketIntake& intake_;
    Recording recording_;
    PlaybackCursor cursor_;
    RecordingMode mode_ = RecordingMode::Live;
    bool timerRunning_ = false;
    std::string videoFileName_;
};
