#pragma once
// Files written so that a reader, or the next start after a crash, finds either the old
// content or the new one, never a part: a temporary file beside the target, written and
// flushed to the disk, then renamed over the target.

#include <optional>
#include <string>
#include <string_view>

// Creates missing folders. On failure the target is untouched and `error` tells why.
bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error);

// The whole file; nothing when it does not exist. `error` is set when it exists but cannot
// be read, also when it is not a regular file (a FIFO, a folder, a device): those are never
// read, and opening them does not block.
std::optional<std::string> readWholeFile(const std::string& path, std::string& error);

// True for a regular file, also one reached through a symbolic link.
bool isRegularFile(const std::string& path);

// Renames the file to `path` + `suffix`, or where that name is taken to `path` + `suffix` +
// ".2", ".3" and so on: an earlier copy is never replaced. The new name, or an empty text when
// the file could not be renamed.
std::string setFileAside(const std::string& path, std::string_view suffix);
