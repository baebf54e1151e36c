#pragma once
// The Live, Recording and Playback modes, the Live, Record and Play buttons, the playback
// tick and the player's stop notification, with the recording and its file. The window
// shows the dialogs and message boxes and calls in here with what the user chose; the mode
// and the timer's on/off state live here and the window mirrors them.
//
// Recorded lines are fed back only in Playback mode and only in step with the video the
// recording belongs to: leaving Playback, the end of the media and loading another recording
// turn the timer off, and a recording belongs to one video.
//
// Each tick feeds every entry the video has passed since the last one, once, in position
// order. When the video jumped (back, or forward past more entries than it is worth feeding
// one by one) the stations are rebuilt as they were at the new position instead.

#include "pipeline/SeekRebuild.h"
#include "recording/MediaClock.h"
#include "recording/Recording.h"
#include "recording/RecordingFile.h"
#include "recording/RecordingLoad.h"
#include "recording/ReplayIndex.h"

#include <functional>
#include <string>
#include <string_view>

class PacketPipeline;

enum class RecordingMode { Live, Playback, Recording };

struct FileDialogRequest {
    std::string title;
    std::string defaultSuffix;  // without the dot
    std::string nameFilter;     // "Description (*.ext);;All files (*)"
    std::string startName;
};

class RecordingControl {
public:
    static constexpr std::string_view agwpeWarning =
        "Please connect to a radio link first (Options menu)";
    static constexpr std::string_view closeQuestion =
        "The recording holds entries that are not saved. Save them before closing?";
    static constexpr std::string_view loadQuestion =
        "The recording holds entries that are not saved. Save them before loading another?";
    static constexpr std::string_view newRecordingQuestion =
        "The recording holds entries that are not saved. Save them before starting a new "
        "recording for another video?";
    // Often enough that a line reaches the pipeline well within a quarter second of the
    // moment the video passes it.
    static constexpr int timerIntervalMs = 100;
    // A jump past more entries than this (or than the stations, when there are more) is
    // rebuilt rather than fed line by line.
    static constexpr std::size_t feedAtOnceLimit = 1000;

    RecordingControl(MediaClock& clock, PacketPipeline& pipeline);

    // Called after the mode, the timer's state or the window title changed.
    std::function<void()> onChanged;
    // How the grid is sorted, kept by a rebuild; unsorted when not installed.
    std::function<GridSort()> gridSort;
    // Sees each line a playback tick feeds, as it goes to the pipeline.
    std::function<void(std::string_view line)> playbackTap;

    RecordingMode mode() const { return mode_; }
    // The Mode menu: exactly one mode is on. Any mode but Playback turns the timer off first.
    void setMode(RecordingMode mode);

    // The tap every received line passes before the pipeline: appends the line with the media
    // position
    // while the mode is Recording, unless the recording was loaded and Record has not yet
    // chosen its video, or the video has reached its end.
    void captureLine(std::string_view line);

    // The open dialog for a video (Record, and Play for a recording without one): it starts
    // at the recording's video, else in the recording file's folder.
    FileDialogRequest videoDialog() const;
    // The video the recording belongs to: the one Record started it with or, for a loaded
    // recording, the first one chosen after the load. Empty before, and after a load.
    const std::string& videoFileName() const { return videoFileName_; }

    // "Live": switches to Live mode and plays the recording's video; false (only the mode
    // switched) when it has none.
    bool live();
    // True when Record with `videoFile` starts a new, empty recording: the recording
    // belongs to another video. The window asks about unsaved entries first.
    bool recordStartsNewRecording(const std::string& videoFile) const;
    // "Record", after the AGWPE warning and the dialog: plays `videoFile` in Recording
    // mode. With the recording's own video (or while it has none) new entries follow the
    // earlier ones; with another video the recording starts anew, empty and untitled.
    void record(const std::string& videoFile);
    // "Play": plays `videoFile` from its start in Playback mode, the stations rebuilt as they
    // were there, and turns the timer on. A recording without a video takes this one.
    void play(const std::string& videoFile);

    bool timerRunning() const { return timerRunning_; }
    // Every timerIntervalMs while the timer runs, and when the user moved the video: feeds
    // each entry the media position has reached since the last call, in position order,
    // or rebuilds the stations when the position jumped. Outside Playback mode, and while
    // the recording has no video, it feeds nothing.
    void tick();
    // Entries fed so far, counted in position order from the start.
    std::size_t fedCount() const { return fed_; }
    // The player's notification: a stop (the end of the media among others) turns the timer
    // off in every mode and in Recording mode switches to Live, telling onRecordingEnded;
    // playing again in Playback mode turns the timer back on.
    void playStateChanged(PlayState state);
    static constexpr std::string_view recordingEndedText =
        "The video stopped: recording ended, the mode is Live";
    std::function<void()> onRecordingEnded;
    // How long the recording's video lasts, as the player knows it; 0 when unknown (a loaded
    // recording before Play or Record chose its video).
    double videoDuration() const;

    FileDialogRequest saveDialog() const;
    FileDialogRequest loadDialog() const;
    // After the dialog returned a name; a cancelled dialog calls neither.
    RecordingFileResult save(const std::string& fileName);
    // A loaded recording belongs to no video yet: the player is stopped and emptied, the
    // video is forgotten, and Live mode stops the timer and the capture, which would mix in
    // lines of the video that played.
    RecordingFileResult load(const std::string& fileName);
    // The end of a load read elsewhere (readRecordingForReplay): a complete one replaces the
    // recording and its index as load does; a failed or cancelled one changes nothing. The
    // recording it replaces is left in `loaded`, for the caller to let go of where that costs
    // the window nothing.
    RecordingFileResult adoptLoaded(LoadedRecording& loaded);

    // An imported recording for `videoFile`: it replaces the recording as a load does, but
    // belongs to that video at once, and is not saved yet.
    void adoptImported(Recording imported, const std::string& videoFile);

    // "Vistrel", then " - " and the recording's file name when it has one (or "untitled"
    // while it holds unsaved entries), and "*" while entries are not saved.
    std::string windowTitle() const;
    // True when closing would throw away recorded entries.
    bool hasUnsavedEntries() const { return recording_.hasUnsavedEntries(); }

    const Recording& recording() const { return recording_; }
    const ReplayIndex& index() const { return index_; }

private:
    void setTimerRunning(bool running);
    void changed();
    void rebuildAt(double position);
    void startAnew(Recording recording);
    void replayLoaded(LoadedRecording& loaded);

    MediaClock& clock_;
    PacketPipeline& pipeline_;
    Recording recording_;
    ReplayIndex index_;
    std::size_t fed_ = 0;
    // Set by a load until Play or Record chooses the loaded recording's video.
    bool awaitingVideo_ = false;
    // Set when entries were recorded since the last feed: the entries fed so far no longer
    // form a prefix of the replay order, and live lines went into the table meanwhile.
    bool rebuildDue_ = false;
    RecordingMode mode_ = RecordingMode::Live;
    bool timerRunning_ = false;
    std::string videoFileName_;
};
