#pragma once
// The few calls of the C library that differ between POSIX and Windows, behind one name each;
// one source file per system implements them.

#include <ctime>

// The moment `when` on the local clock, as the process's time zone (TZ) gives it; false when it
// cannot be converted.
bool localCivilTime(std::time_t when, std::tm& local);

// Standard input and output pass bytes unchanged: Windows's text mode would turn LF into CR LF
// on output and drop the CR of CR LF on input.
void useBinaryStandardStreams();
