/*
 * Holds every recorded position at the value its saved text would read back as, by rounding it on
 * append and replace alike, and tracks whether appended lines still wait to be saved.
 */
#include "recording/Recording.h"

#include "base/NumberText.h"

#include <charconv>

double roundToRecordedPrecision(double value)
{
    // The number text is the file's form, so a position survives a save and load unchanged.
    const std::string text = numberText(value);
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

Recording::Recording() : entries_(1)
{ }

void Recording::append(double position, std::string_view line)
{
    entries_.push_back({roundToRecordedPrecision(position), std::string(line)});
    unsaved_ = true;
}

void Recording::replace(std::vector<RecordingEntry> recorded)
{
    for (RecordingEntry& entry : recorded)
        entry.position = roundToRecordedPrecision(entry.position);
    recorded.insert(recorded.begin(), RecordingEntry{});
    // unsaved_ stays as it was here; LoadRecording clears it by calling markSaved next.
    entries_ = std::move(recorded);
}

void Recording::markSaved(std::string fileName)
{
    fileName_ = std::move(fileName);
    unsaved_ = false;
}
