#include "recording/RecordingControl.h"

#include "pipeline/PacketPipeline.h"

#include <algorithm>

namespace {

// The file dialogs match these without regard to case (clip.MP4, CLIP.Mts).
const char* const videoFilter =
    "Videos (*.mp4 *.mkv *.avi *.mov *.mts *.webm *.wmv);;All files (*)";
const char* const recordingFilter = "Recordings (*.vrx);;All files (*)";

std::string lastPathComponent(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part with its separator ("/home/op/" of "/home/op/take.vrx"); empty when none.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

RecordingControl::RecordingControl(MediaClock& clock, PacketPipeline& pipeline)
    : clock_(clock),
      pipeline_(pipeline)
{ }

void RecordingControl::changed()
{
    if (onChanged)
        onChanged();
}

void RecordingControl::setMode(RecordingMode mode)
{
    if (mode != RecordingMode::Playback)
        timerRunning_ = false;
    mode_ = mode;
    changed();
}

void RecordingControl::setTimerRunning(bool running)
{
    timerRunning_ = running;
    changed();
}

void RecordingControl::captureLine(std::string_view line)
{
    if (mode_ != RecordingMode::Recording || awaitingVideo_)
        return;
    // A player that reached the end keeps reporting the end's position until its stop
    // arrives: a line then belongs to no moment of the video.
    const double position = clock_.position();
    const double end = clock_.duration();
    if (end > 0 && position >= end)
        return;
    const bool wasSaved = !recording_.hasUnsavedEntries();
    recording_.append(position, line);
    index_.appended(recording_);
    rebuildDue_ = true;
    if (wasSaved)
        changed();
}

FileDialogRequest RecordingControl::videoDialog() const
{
    const std::string start =
        videoFileName_.empty() ? folderOf(recording_.fileName()) : videoFileName_;
    return {"Please choose the WMV file to load", "WMV", videoFilter, start};
}

bool RecordingControl::live()
{
    setMode(RecordingMode::Live);
    if (videoFileName_.empty())
        return false;
    clock_.play(videoFileName_);
    return true;
}

bool RecordingControl::recordStartsNewRecording(const std::string& videoFile) const
{
    return !videoFileName_.empty() && videoFile != videoFileName_;
}

void RecordingControl::record(const std::string& videoFile)
{
    if (recordStartsNewRecording(videoFile))
        startAnew(Recording());
    videoFileName_ = videoFile;
    awaitingVideo_ = false;
    // Started first, as Play does: the stop of the video that was playing ends no recording.
    clock_.play(videoFile);
    setMode(RecordingMode::Recording);
}

void RecordingControl::startAnew(Recording recording)
{
    recording_ = std::move(recording);
    index_.assign(recording_);
    fed_ = 0;
}

void RecordingControl::play(const std::string& videoFile)
{
    videoFileName_ = videoFile;
    awaitingVideo_ = false;
    // Started first: a player may report the stop of the video it was playing, and in
    // Playback mode that stop would turn off the timer this Play turns on.
    clock_.play(videoFile);
    setMode(RecordingMode::Playback);
    setTimerRunning(true);
    // In Playback mode, so that the lines of the rebuild are not captured.
    rebuildAt(0);
}

void RecordingControl::rebuildAt(double position)
{
    rebuildAtSeek(pipeline_, index_.linesUpTo(recording_, position),
                  gridSort ? gridSort() : GridSort{});
    fed_ = index_.countUpTo(position);
    rebuildDue_ = false;
}

void RecordingControl::tick()
{
    if (mode_ != RecordingMode::Playback || videoFileName_.empty())
        return;
    const double position = clock_.position();
    const std::size_t due = index_.countUpTo(position);
    if (rebuildDue_ || due < fed_ ||
        due - fed_ > std::max(feedAtOnceLimit, index_.stationCount())) {
        rebuildAt(position);
        return;
    }
    const std::string noSource;
    while (fed_ < due) {
        // Counted before it is fed, so that nothing the pipeline calls can feed it again.
        const std::size_t entry = index_.entryAt(fed_++);
        if (playbackTap)
            playbackTap(recording_.entry(entry).line);
        pipeline_.Processline(recording_.entry(entry).line, noSource, 0, 0);
    }
}

void RecordingControl::playStateChanged(PlayState state)
{
    // A stop ends the feeding whatever the mode; the video playing again in Playback mode
    // (the player's own play button after a pause or the end) starts it again.
    if (state == PlayState::Stopped && mode_ == RecordingMode::Recording) {
        // Nothing more belongs to the video: recording ends as the Live button would end it.
        setMode(RecordingMode::Live);
        if (onRecordingEnded)
            onRecordingEnded();
    } else if (state == PlayState::Stopped) {
        setTimerRunning(false);
    } else if (state == PlayState::Playing && mode_ == RecordingMode::Playback && !timerRunning_ &&
               !videoFileName_.empty())
        setTimerRunning(true);
}

double RecordingControl::videoDuration() const
{
    return awaitingVideo_ || videoFileName_.empty() ? 0 : clock_.duration();
}

FileDialogRequest RecordingControl::saveDialog() const
{
    return {"Please enter full filename to load with VRX extension", "vrx", recordingFilter,
            recording_.fileName()};
}

FileDialogRequest RecordingControl::loadDialog() const
{
    return {"Please enter full filename to load", "vrx", recordingFilter, recording_.fileName()};
}

RecordingFileResult RecordingControl::save(const std::string& fileName)
{
    RecordingFileResult result = SaveRecording(recording_, fileName);
    if (result.ok)
        changed();
    return result;
}

RecordingFileResult RecordingControl::load(const std::string& fileName)
{
    LoadedRecording loaded = readRecordingForReplay(fileName);
    return adoptLoaded(loaded);
}

RecordingFileResult RecordingControl::adoptLoaded(LoadedRecording& loaded)
{
    if (loaded.result.ok && !loaded.cancelled)
        replayLoaded(loaded);
    return loaded.result;
}

void RecordingControl::replayLoaded(LoadedRecording& loaded)
{
    // Live first: nothing is captured into the loaded recording or fed from it.
    setMode(RecordingMode::Live);
    clock_.unload();
    std::swap(recording_, loaded.recording);
    std::swap(index_, loaded.index);
    fed_ = 0;
    videoFileName_.clear();
    awaitingVideo_ = true;
    changed();
}

void RecordingControl::adoptImported(Recording imported, const std::string& videoFile)
{
    setMode(RecordingMode::Live);
    clock_.unload();
    startAnew(std::move(imported));
    videoFileName_ = videoFile;
    awaitingVideo_ = false;
    changed();
}

std::string RecordingControl::windowTitle() const
{
    std::string title = "Vistrel";
    const bool unsaved = recording_.hasUnsavedEntries();
    if (!recording_.fileName().empty())
        title += " - " + lastPathComponent(recording_.fileName());
    else if (unsaved)
        title += " - untitled";
    if (unsaved)
        title += '*';
    return title;
}
