#pragma once
// Replacing a file so that a reader sees either the old content or the new one, and a crash or
// power cut leaves one of them on disk: a temporary file beside the target, written, flushed to
// disk, moved over the target (replacing it on every system), then the folder flushed so the
// move itself is durable. The temporary file's name is one no user would choose and no second
// running copy of the program can take: ".vistrel-tmp.PID.XXXXXX." and the target's name, with
// the writing process's id and six random letters and digits. Names are UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What failed ("cannot replace the file") and why, in the system's own words ("Is a directory").
struct FileWriteError {
    std::string step;
    std::string reason;
};

// Creates missing folders. The file gets the permissions the process's umask allows. A failed
// write leaves the previous file and no temporary file, and `error` says what failed and why
// ("cannot replace the file: Is a directory").
bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error);
// The same for content in pieces, written one after another: a large file needs no copy of
// itself in memory.
bool writeFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces,
                         std::string& error);
bool writeFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces,
                         FileWriteError& error);

// The name of a temporary file for `path` (without its folder), for process `pid`.
std::string temporaryName(const std::string& path, long pid, std::string_view letters);

// Removes temporary files of `path` that an earlier process left behind (it ended between
// creating and moving one): only names of that form, and only when last written more than
// `olderThanSeconds` ago, so a file another running process is writing stays. Returns how many
// were removed.
int removeStaleTemporaries(const std::string& path, long olderThanSeconds = 60);

// The whole file; nothing when it does not exist. `error` is set when it exists but cannot be
// read, also when it is not a regular file (a FIFO, a folder, a device): those are never
// opened, so they cannot stall the caller.
std::optional<std::string> readWholeFile(const std::string& path, std::string& error);

// True for a regular file, also one reached through a symbolic link.
bool isRegularFile(const std::string& path);

// Moves the file to `path` + `suffix`, or where that name is taken to `path` + `suffix` +
// ".2", ".3" and so on: an earlier copy is never replaced. The new name, or an empty text when
// the file could not be moved.
std::string setFileAside(const std::string& path, std::string_view suffix);
