#include "recording/RecordingControl.h"

#include "intake/PacketIntake.h"

namespace {

const char* const videoFilter = "Videos (*.wmv *.WMV *.mp4 *.MP4 *.avi *.mkv);;All files (*)";
const char* const recordingFilter = "Recordings (*.vrx);;All files (*)";

std::string lastPathComponent(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RecordingControl::RecordingControl(MediaClock& clock, PacketIntake& intake)
    : clock_(clock),
      intake_(intake)
{ }

void RecordingControl::changed()
{
    if (onChanged)
        onChanged();
}

void RecordingControl::setMode(RecordingMode mode)
{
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
    if (mode_ != RecordingMode::Recording)
        return;
    const bool wasSaved = !recording_.hasUnsavedEntries();
    recording_.append(clock_.position(), line);
    if (wasSaved)
        changed();
}

FileDialogRequest RecordingControl::videoDialog() const
{
    return {"Please choose the WMV file to load", "WMV", videoFilter, videoFileName_};
}

bool RecordingControl::live()
{
    if (videoFileName_.empty())
        return false;
    clock_.play(videoFileName_);
    return true;
}

void RecordingControl::record(const std::string& videoFile)
{
    videoFileName_ = videoFile;
    setMode(RecordingMode::Recording);
    clock_.play(videoFile);
}

void RecordingControl::play(const std::string& videoFile)
{
    cursor_.reset();
    videoFileName_ = videoFile;
    // Started first: a player may report the stop of the video it was playing, and in
    // Playback mode that stop would turn off the timer this Play turns on.
    clock_.play(videoFile);
    setMode(RecordingMode::Playback);
    setTimerRunning(true);
}

void RecordingControl::tick()
{
    const std::size_t index = cursor_.advance(recording_.entries(), clock_.position());
    // A copy: in Recording mode the capture appends to the entries while the line is fed.
    const std::string line = recording_.entry(index).line;
    intake_.Processline(line, std::string(), 0, 0);
}

void RecordingControl::playStateChanged(PlayState state)
{
    if (state == PlayState::Stopped && mode_ == RecordingMode::Playback)
        setTimerRunning(false);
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
    RecordingFileResult result = LoadRecording(recording_, fileName);
    if (result.ok) {
        // Indexes into the old entries mean nothing in the new ones.
        cursor_.reset();
        changed();
    }
    return result;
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
