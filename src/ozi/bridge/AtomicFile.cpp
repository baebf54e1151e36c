/*
 * Publishes a file by writing it under a temporary name and renaming it over the target, and
 * removes such temporaries when an ended process left them. The temporary lies in the target's own
 * folder because rename cannot cross file systems. Data is synced before the rename, since
 * otherwise a power cut could leave the new name on a file without its content. temporaryName and
 * isTemporaryName describe one name pattern and must change together, or the cleanup would miss
 * files or match the wrong ones.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view temporaryPrefix = ".vistrel-tmp.";
constexpr std::size_t randomLength = 6;

// "data/a.txt" gives "data", "a.txt" gives "." and "/a.txt" gives "/", which would otherwise come
// out as an empty path.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Accepts exactly the characters that createTemporary draws from.
bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool makeFolders(const std::string& folder)
{
    for (std::size_t next = 0; next != std::string::npos;) {
        // Creates the prefixes from the top down: "/a/b" makes "/a", then "/a/b". Searching from
        // next + 1 passes over a leading slash, which would give an empty first part.
        next = folder.find('/', next + 1);
        const std::string part = folder.substr(0, next);
        // EEXIST is also reported for a plain file of that name; a later step then fails on it.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Created with mode 0666 so that the kernel applies the umask, as for any file the user makes;
// mkstemp would give 0600 whatever the umask.
int createTemporary(const std::string& path, std::string& temporary)
{
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, so threads share no state; the random seed makes equal names
    // unlikely.
    thread_local std::minstd_rand random(static_cast<unsigned>(getpid()) ^ std::random_device{}());
    const std::string folder = folderOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string chosen(randomLength, 'x');
        for (char& c : chosen)
            c = letters[random() % (sizeof letters - 1)];
        temporary = folder + '/' + temporaryName(path, static_cast<long>(getpid()), chosen);
        // O_EXCL refuses a name that exists, even as a symbolic link, so no other file is ever
        // overwritten. Only that refusal leads to a new draw; other errors end the attempt.
        const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0 || errno != EEXIST)
            return file;
    }
    return -1;
}

// write may accept fewer bytes than offered, so the loop resumes behind the last one taken and
// repeats an interrupted call. Empty content succeeds without a write.
bool writeAll(int file, std::string_view content)
{
    for (std::size_t written = 0; written < content.size();) {
        const ssize_t count = write(file, content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Small pieces are gathered into writes of up to 64 KiB; a piece that size or larger is
// written as it stands.
bool writePieces(int file, const std::vector<std::string_view>& pieces)
{
    constexpr std::size_t gathered = std::size_t{64} * 1024;
    std::string buffer;
    buffer.reserve(gathered);
    for (const std::string_view piece : pieces) {
        // Emptying the buffer first keeps the pieces in order, also when the next one is written
        // directly. With pieces of 40 and 30 KiB, the second would make 70, so the first goes out
        // alone.
        if (buffer.size() + piece.size() > gathered) {
            if (!writeAll(file, buffer))
                return false;
            buffer.clear();
        }
        if (piece.size() >= gathered) {
            if (!writeAll(file, piece))
                return false;
        } else {
            buffer += piece;
        }
    }
    return writeAll(file, buffer);
}

// Errors are ignored: by now the rename has happened and readers see the new file.
void syncFolder(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

// ".vistrel-tmp.", a process id, ".", six letters or digits, "." and `base`.
bool isTemporaryName(std::string_view entry, std::string_view base)
{
    if (entry.substr(0, temporaryPrefix.size()) != temporaryPrefix)
        return false;
    entry.remove_prefix(temporaryPrefix.size());
    long pid = 0;
    const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
    // from_chars accepts a minus sign, so the sign of the id needs its own test.
    if (error != std::errc() || end == entry.data() || pid <= 0)
        return false;
    entry.remove_prefix(static_cast<std::size_t>(end - entry.data()));
    // The length is tested first, which keeps the indexes behind it in range. For the base "a.txt"
    // 13 characters must remain, as in ".Ab3xYz.a.txt".
    if (entry.size() != 1 + randomLength + 1 + base.size() || entry[0] != '.' ||
        entry[1 + randomLength] != '.' || entry.substr(2 + randomLength) != base)
        return false;
    for (const char c : entry.substr(1, randomLength))
        if (!isLetterOrDigit(c))
            return false;
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view content)
{
    return writeFileAtomically(path, std::vector<std::string_view>{content});
}

bool writeFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces)
{
    const std::string folder = folderOf(path);
    if (!makeFolders(folder))
        return false;
    std::string temporary;
    const int file = createTemporary(path, temporary);
    if (file < 0)
        return false;
    bool ok = writePieces(file, pieces) && fsync(file) == 0;
    // close stands on the left so that it runs even after a failed write. Its result counts
    // because some file systems report a write error only then.
    ok = close(file) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

std::string temporaryName(const std::string& path, long pid, std::string_view letters)
{
    return std::string(temporaryPrefix) + std::to_string(pid) + '.' + std::string(letters) + '.' +
           baseOf(path);
}

int removeStaleTemporaries(const std::string& path, long olderThanSeconds)
{
    const std::string folder = folderOf(path);
    const std::string base = baseOf(path);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return 0;
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        if (!isTemporaryName(entry->d_name, base))
            continue;
        struct stat status { };
        // The link itself is examined, not its target, so symbolic links are skipped. With a limit
        // of 60, a file 60 seconds old stays and one of 61 goes; a time in the future also keeps
        // it.
        if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || now - status.st_mtime <= olderThanSeconds)
            continue;
        if (unlinkat(dirfd(listing), entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(listing);
    return removed;
}
