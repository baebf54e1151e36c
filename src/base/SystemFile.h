#pragma once
// The file operations whose calls differ between POSIX and Windows, behind one set of
// functions: names are UTF-8 (the wide-character calls on Windows), a failure gives the
// system's own reason in words (strerror, or the text of GetLastError). One source file per
// system implements them.

#include <cstdint>
#include <string>
#include <string_view>

namespace systemfile {

// A file descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;
constexpr Handle noHandle = -1;

// Creates a file that must not exist yet, for writing. `taken` tells a name already in use
// from other failures.
Handle createNew(const std::string& path, bool& taken, std::string& reason);
bool writeAll(Handle file, std::string_view content, std::string& reason);
// Flushes the file's content to the disk.
bool flushToDisk(Handle file, std::string& reason);
bool close(Handle file, std::string& reason);
// Moves `from` over `to`, replacing a file of that name; both in one folder.
bool replace(const std::string& from, const std::string& to, std::string& reason);
// Moves `from` to `to` only when no file of that name exists; `taken` tells that case from
// other failures.
bool moveWithoutReplacing(const std::string& from, const std::string& to, bool& taken,
                          std::string& reason);
// Makes a completed move durable where the system needs the folder flushed for it.
void flushFolder(const std::string& folder);
void remove(const std::string& path);
long processId();
// The system's text for the last failed call (errno, or GetLastError on Windows).
std::string lastErrorText();

}  // namespace systemfile
