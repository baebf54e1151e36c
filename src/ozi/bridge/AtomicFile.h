#pragma once
// Replacing a published file so that a reader sees either the old content or the new one,
// and a crash or power cut leaves one of them on disk: a temporary file beside the target,
// written, flushed to disk, renamed over the target, then the folder flushed so the rename
// itself is durable. The temporary file's name is one no user would choose:
// ".vistrel-tmp.PID.XXXXXX." and the target's name, with the writing process's id and six
// random letters and digits.

#include <string>
#include <string_view>
#include <vector>

// Creates missing folders. The file gets the permissions the process's umask allows. A
// failed write leaves the previous file and no temporary file.
bool writeFileAtomically(const std::string& path, std::string_view content);
// The same for content in pieces, written one after another: a large file needs no copy of
// itself in memory.
bool writeFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces);

// The name of a temporary file for `path` (without its folder), for process `pid`.
std::string temporaryName(const std::string& path, long pid, std::string_view letters);

// Removes temporary files of `path` that an earlier process left behind (it ended between
// creating and renaming one): only names of that form, and only when last written more than
// `olderThanSeconds` ago, so a file another running process is writing stays. Returns how
// many were removed.
int removeStaleTemporaries(const std::string& path, long olderThanSeconds = 60);
