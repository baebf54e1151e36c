/*
 * Carries a file through create, write, flush, close and move on plain descriptors, which travel
 * as Handle and are narrowed again by descriptor(). A failing call leaves its cause in errno, and
 * lastReason() turns that into words, so it has to run before another system call can overwrite
 * errno. Results come back as a bool or noHandle, with `reason` set only on failure.
 */
#include "base/SystemFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace systemfile {

namespace {

std::string lastReason()
{
    return std::strerror(errno);
}

int descriptor(Handle file)
{
    return static_cast<int>(file);
}

}  // namespace

// Mode 0666 so that the kernel applies the umask, as for any file the user makes.
Handle createNew(const std::string& path, bool& taken, std::string& reason)
{
    // O_EXCL makes the check for an existing name and the creation one step, so two processes
    // cannot both create the file.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    taken = file < 0 && errno == EEXIST;
    if (file < 0)
        reason = lastReason();
    return file < 0 ? noHandle : Handle{file};
}

bool writeAll(Handle file, std::string_view content, std::string& reason)
{
    // write may take only part of the content: of 10 bytes it may take 6, and the next round sends
    // the 4 from offset 6. Empty content succeeds without a call.
    for (std::size_t written = 0; written < content.size();) {
        const ssize_t count =
            write(descriptor(file), content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            reason = count < 0 ? lastReason() : std::string("nothing was written");
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

bool flushToDisk(Handle file, std::string& reason)
{
    if (fsync(descriptor(file)) == 0)
        return true;
    reason = lastReason();
    return false;
}

bool close(Handle file, std::string& reason)
{
    if (::close(descriptor(file)) == 0)
        return true;
    reason = lastReason();
    return false;
}

bool replace(const std::string& from, const std::string& to, std::string& reason)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = lastReason();
    return false;
}

bool moveWithoutReplacing(const std::string& from, const std::string& to, bool& taken,
                          std::string& reason)
{
    taken = false;
    // A hard link fails where the name is taken, so nothing there is ever replaced.
    if (link(from.c_str(), to.c_str()) == 0) {
        if (unlink(from.c_str()) == 0)
            return true;
        // The reason is read before the second unlink can change errno; that unlink takes the new
        // name back, leaving the file under `from`.
        reason = lastReason();
        unlink(to.c_str());
        return false;
    }
    if (errno == EEXIST) {
        taken = true;
        return false;
    }
    // A file system without hard links: rename, having made sure the name is free.
    struct stat status { };
    // lstat does not follow links, so even a symbolic link that points nowhere counts as a taken
    // name.
    if (lstat(to.c_str(), &status) == 0) {
        taken = true;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = lastReason();
    return false;
}

void flushFolder(const std::string& folder)
{
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        // The result is ignored: the move has already happened, and the caller gets no report from
        // here.
        fsync(directory);
        ::close(directory);
    }
}

void remove(const std::string& path)
{
    unlink(path.c_str());
}

std::string lastErrorText()
{
    return lastReason();
}

long processId()
{
    return static_cast<long>(getpid());
}

}  // namespace systemfile
