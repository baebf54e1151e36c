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
// be read.
std::optional<std::string> readWholeFile(const std::string& path, std::string& error);

// Renames the file to `path` + `suffix`, replacing an earlier one of that name; the new
// name, or an empty text when the rename failed.
std::string setFileAside(const std::string& path, std::string_view suffix);
