/*
 * Loads a recording file and builds its replay index, reporting one progress for both steps. The
 * caller gets a finished LoadedRecording, a failed one or a cancelled one with an empty recording.
 */
#include "recording/RecordingLoad.h"

namespace {

constexpr std::uint64_t whole = 1000;
constexpr std::uint64_t readShare = 100;

}  // namespace

LoadedRecording readRecordingForReplay(const std::string& fileName, const LoadProgress& progress)
{
    LoadedRecording loaded;
    const auto stopped = [&loaded] {
        loaded.cancelled = true;
        loaded.result = {false, "Loading was cancelled; the recording is unchanged."};
        loaded.recording = Recording();
        return std::move(loaded);
    };
    if (progress && !progress(0, whole))
        return stopped();
    loaded.result = LoadRecording(loaded.recording, fileName);
    if (!loaded.result.ok)
        return loaded;
    if (progress && !progress(readShare, whole))
        return stopped();

    ReplayIndex::Progress learning;
    if (progress)
        learning = [&progress](std::size_t learned, std::size_t total) {
            // Learning fills the 900 thousandths after reading: with half the entries learned, 100
            // + 450 = 550 is reported. An empty recording must not divide by zero.
            const std::uint64_t share =
                total == 0 ? 0 : (whole - readShare) * std::uint64_t(learned) / total;
            return progress(readShare + share, whole);
        };
    if (!loaded.index.assign(loaded.recording, learning))
        return stopped();
    return loaded;
}
