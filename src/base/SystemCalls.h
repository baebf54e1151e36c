#pragma once
// The few calls of the C library that differ between POSIX and Windows, behind one name each;
// one source file per system implements them.

#include <cstddef>
#include <ctime>
#include <string>

// The moment `when` on the local clock, as the process's time zone (TZ) gives it; false when it
// cannot be converted.
bool localCivilTime(std::time_t when, std::tm& local);

// Standard input and output pass bytes unchanged: Windows's text mode would turn LF into CR LF
// on output and drop the CR of CR LF on input.
void useBinaryStandardStreams();

// What standard input holds now, up to `size` bytes, waiting only until there is something
// (unlike fread, which waits for all of them): 0 at its end or on a failure.
std::size_t readStandardInput(char* buffer, std::size_t size);

// A crash ends the process at once with its exception code, without the system's crash
// report or a debugger, which would hold a hidden helper or write into its output. Nothing to
// do on POSIX, where a signal ends it so.
void endQuietlyOnCrash();

// The folder of the running program (UTF-8, without a closing separator); empty when the
// system does not tell.
std::string executableFolder();
