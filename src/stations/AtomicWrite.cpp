#include "stations/AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates each leading part in turn: for "/a/b" first "/a", then "/a/b". The search starts one
// past the last slash, so the empty part before a leading slash is not tried. A part that exists
// already is no failure.
bool makeFolders(const std::string& folder)
{
    for (std::size_t next = 0; next != std::string::npos;) {
        next = folder.find('/', next + 1);
        const std::string part = folder.substr(0, next);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// write may take only part of the content, so the loop goes on from where it stopped. A count of 0
// ends it as a failure, or it could spin forever.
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

// Reads errno, so it must be called before any other system call can change it.
std::string systemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error)
{
    const std::string folder = folderOf(path);
    if (!makeFolders(folder)) {
        error = systemError("cannot create the folder");
        return false;
    }
    // One writer at a time (the program's one thread), so a fixed name beside the target
    // serves; O_TRUNC removes what an interrupted earlier write left.
    const std::string temporary = path + ".new";
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        error = systemError("cannot create the file");
        return false;
    }
    bool ok = writeAll(file, content);
    if (!ok)
        error = systemError("cannot write the file");
    // Flushed before the rename, or a crash could leave the target's name on content that never
    // reached the disk.
    if (ok && fsync(file) != 0) {
        error = systemError("cannot flush the file");
        ok = false;
    }
    // Closes after a failure too, but then keeps the first error text.
    if (close(file) != 0 && ok) {
        error = systemError("cannot close the file");
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = systemError("cannot replace the file");
        ok = false;
    }
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, as the new content already stands under `path`.
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string& error)
{
    // Non-blocking, so a FIFO or a device in place of the file cannot stall the caller; only a
    // regular file is read.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        if (errno != ENOENT)
            error = systemError("cannot open the file");
        return std::nullopt;
    }
    struct stat status { };
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file";
        close(file);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(file, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            error = systemError("cannot read the file");
            close(file);
            return std::nullopt;
        }
        if (count == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(count));
    }
    close(file);
    return content;
}

bool isRegularFile(const std::string& path)
{
    struct stat status { };
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string setFileAside(const std::string& path, std::string_view suffix)
{
    // A hard link fails where the name is taken, so an earlier copy is never replaced; the
    // first free number wins.
    for (int number = 1; number < 1000; ++number) {
        std::string aside = path + std::string(suffix);
        if (number > 1)
            aside += "." + std::to_string(number);
        if (link(path.c_str(), aside.c_str()) == 0) {
            if (unlink(path.c_str()) == 0)
                return aside;
            unlink(aside.c_str());
            return {};
        }
        if (errno == EEXIST)
            continue;
        // A file system without hard links: rename, having made sure the name is free.
        struct stat status { };
        if (lstat(aside.c_str(), &status) == 0)
            continue;
        return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}
