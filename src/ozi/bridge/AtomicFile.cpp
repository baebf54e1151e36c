#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t suffixLength = 7;  // "." and six characters

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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

// Created with mode 0666 so that the kernel applies the umask, as for any file the user makes;
// mkstemp would give 0600 whatever the umask.
int createTemporary(const std::string& path, std::string& temporary)
{
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random(static_cast<unsigned>(getpid()) ^ std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + '.';
        for (std::size_t i = 1; i < suffixLength; ++i)
            temporary += letters[random() % (sizeof letters - 1)];
        const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0 || errno != EEXIST)
            return file;
    }
    return -1;
}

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

void syncFolder(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

bool isTemporaryName(std::string_view entry, std::string_view base)
{
    if (entry.size() != base.size() + suffixLength || entry.substr(0, base.size()) != base ||
        entry[base.size()] != '.')
        return false;
    for (const char c : entry.substr(base.size() + 1))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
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
    ok = close(file) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

int removeStaleTemporaries(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::string base =
        path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        if (isTemporaryName(entry->d_name, base) && unlinkat(dirfd(listing), entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(listing);
    return removed;
}
