#pragma once
// The recording written for other programs: the stations' tracks as GPX 1.1 (for map and
// GPS programs) and a subtitle file in SubRip form (SRT) that any video player shows beside
// the video. Both list the recorded lines that placed a station, in replay order (by
// position, equal positions in arrival order). Numbers are plain decimal text with "."
// whatever the locale; text from the air is escaped for the format, and bytes that are not
// printable ASCII become "?", so the files are valid UTF-8. They are written with
// writeFileAtomically.

#include "recording/RecordingFile.h"

#include <string>
#include <string_view>

class Recording;

// One <trk> per station with a position, in the order the stations were first heard, named
// by the station and described by the last comment it sent with a position; its points in
// replay order. When the recording knows when its video started, each point carries its
// <time> (UTC) and, where the packet gave an altitude, <ele>.
std::string tracksGpx(const Recording& recording);

// One cue per recorded line that placed a station, shown from its position until the next
// later cue or for at most cueSeconds, reading "CALLSIGN: summary" (position, speed, course
// and altitude, weather) and, on a line of its own, the comment sent with it. With the video's
// length (`videoEnd` seconds, 0 when unknown) no cue starts at or runs past the video's end.
std::string subtitlesSrt(const Recording& recording, double videoEnd = 0);
constexpr double cueSeconds = 5;
