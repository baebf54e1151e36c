#include "base/AtomicFile.h"

#include "base/SystemFile.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view temporaryPrefix = ".vistrel-tmp.";
constexpr std::size_t randomLength = 6;

// Names arrive as UTF-8; a path built from a plain std::string would take the Windows ANSI
// code page instead.
fs::path pathOf(const std::string& name)
{
    return fs::path(std::u8string(name.begin(), name.end()));
}

std::string textOf(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The folder in the system's own separators; "." for a bare name.
std::string folderOf(const std::string& path)
{
    const fs::path parent = pathOf(path).parent_path();
    return parent.empty() ? std::string(".") : textOf(parent);
}

std::string baseOf(const std::string& path)
{
    return textOf(pathOf(path).filename());
}

std::string besideOf(const std::string& path, const std::string& name)
{
    return textOf(pathOf(folderOf(path)) / pathOf(name));
}

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool failed(FileWriteError& error, const char* step, const std::string& reason)
{
    error = {step, reason};
    return false;
}

systemfile::Handle createTemporary(const std::string& path, std::string& temporary,
                                   std::string& reason)
{
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random(static_cast<unsigned>(systemfile::processId()) ^
                                         std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string chosen(randomLength, 'x');
        for (char& c : chosen)
            c = letters[random() % (sizeof letters - 1)];
        temporary = besideOf(path, temporaryName(path, systemfile::processId(), chosen));
        bool taken = false;
        const systemfile::Handle file = systemfile::createNew(temporary, taken, reason);
        if (file != systemfile::noHandle || !taken)
            return file;
    }
    return systemfile::noHandle;
}

// Small pieces are gathered into writes of up to 64 KiB; a piece that size or larger is
// written as it stands.
bool writePieces(systemfile::Handle file, const std::vector<std::string_view>& pieces,
                 std::string& reason)
{
    constexpr std::size_t gathered = std::size_t{64} * 1024;
    std::string buffer;
    buffer.reserve(gathered);
    for (const std::string_view piece : pieces) {
        if (buffer.size() + piece.size() > gathered) {
            if (!systemfile::writeAll(file, buffer, reason))
                return false;
            buffer.clear();
        }
        if (piece.size() >= gathered) {
            if (!systemfile::writeAll(file, piece, reason))
                return false;
        } else {
            buffer += piece;
        }
    }
    return systemfile::writeAll(file, buffer, reason);
}

// ".vistrel-tmp.", a process id, ".", six letters or digits, "." and `base`.
bool isTemporaryName(std::string_view entry, std::string_view base)
{
    if (entry.substr(0, temporaryPrefix.size()) != temporaryPrefix)
        return false;
    entry.remove_prefix(temporaryPrefix.size());
    long pid = 0;
    const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
    if (error != std::errc() || end == entry.data() || pid <= 0)
        return false;
    entry.remove_prefix(static_cast<std::size_t>(end - entry.data()));
    if (entry.size() != 1 + randomLength + 1 + base.size() || entry[0] != '.' ||
        entry[1 + randomLength] != '.' || entry.substr(2 + randomLength) != base)
        return false;
    for (const char c : entry.substr(1, randomLength))
        if (!isLetterOrDigit(c))
            return false;
    return true;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view content, std::string& error)
{
    return writeFileAtomically(path, std::vector<std::string_view>{content}, error);
}

bool writeFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces,
                         std::string& error)
{
    FileWriteError failure;
    if (writeFileAtomically(path, pieces, failure))
        return true;
    error = failure.step + ": " + failure.reason;
    return false;
}

bool writeFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces,
                         FileWriteError& error)
{
    const std::string folder = folderOf(path);
    std::error_code ec;
    fs::create_directories(pathOf(folder), ec);
    if (ec)
        return failed(error, "cannot create the folder", ec.message());
    std::string temporary;
    std::string reason;
    const systemfile::Handle file = createTemporary(path, temporary, reason);
    if (file == systemfile::noHandle)
        return failed(error, "cannot create the file", reason);
    const char* what = "cannot write the file";
    bool ok = writePieces(file, pieces, reason);
    if (ok) {
        what = "cannot flush the file";
        ok = systemfile::flushToDisk(file, reason);
    }
    std::string closeReason;
    if (!systemfile::close(file, closeReason) && ok) {
        what = "cannot close the file";
        reason = closeReason;
        ok = false;
    }
    if (ok) {
        what = "cannot replace the file";
        ok = systemfile::replace(temporary, path, reason);
    }
    if (!ok) {
        systemfile::remove(temporary);
        return failed(error, what, reason);
    }
    systemfile::flushFolder(folder);
    return true;
}

std::string temporaryName(const std::string& path, long pid, std::string_view letters)
{
    return std::string(temporaryPrefix) + std::to_string(pid) + '.' + std::string(letters) + '.' +
           baseOf(path);
}

int removeStaleTemporaries(const std::string& path, long olderThanSeconds)
{
    const std::string base = baseOf(path);
    std::error_code ec;
    fs::directory_iterator listing(pathOf(folderOf(path)), ec);
    if (ec)
        return 0;
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    for (const fs::directory_entry& entry : listing) {
        if (!isTemporaryName(textOf(entry.path().filename()), base))
            continue;
        const fs::file_status status = entry.symlink_status(ec);
        if (ec || !fs::is_regular_file(status))
            continue;
        const auto written = entry.last_write_time(ec);
        if (ec || now - written <= std::chrono::seconds(olderThanSeconds))
            continue;
        if (fs::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string& error)
{
    std::error_code ec;
    const fs::file_status status = fs::status(pathOf(path), ec);
    if (status.type() == fs::file_type::not_found)
        return std::nullopt;
    if (!ec && !fs::is_regular_file(status)) {
        error = "not a regular file";
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(pathOf(path), std::ios::binary);
    if (!in.is_open()) {
        error = std::string("cannot open the file: ") +
                (errno != 0 ? std::generic_category().message(errno) : ec.message());
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = "cannot read the file: " + std::generic_category().message(errno);
        return std::nullopt;
    }
    return content;
}

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(pathOf(path), ec);
}

std::string setFileAside(const std::string& path, std::string_view suffix)
{
    // The first free number wins.
    for (int number = 1; number < 1000; ++number) {
        std::string aside = path + std::string(suffix);
        if (number > 1)
            aside += "." + std::to_string(number);
        bool taken = false;
        std::string reason;
        if (systemfile::moveWithoutReplacing(path, aside, taken, reason))
            return aside;
        if (!taken)
            return {};
    }
    return {};
}
