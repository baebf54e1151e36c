/*
 * Does the file work through Win32 calls: names go in through wideFromUtf8, and system messages
 * come out through utf8FromWide. A HANDLE travels as the integer Handle and is cast back by
 * handleOf. Failures are worded by lastReason(), which reads the thread's last error and so has to
 * follow the failed call before another one replaces it. The two text converters sit outside the
 * namespace because other sources use them too.
 */
#include "base/SystemFile.h"
#include "base/WindowsText.h"

#include <windows.h>

#include <algorithm>
#include <string>

std::wstring wideFromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    // The first call only measures and the second fills: "é" is two bytes in UTF-8 but one wchar_t
    // here. Empty text returned earlier, since the call rejects a length of 0.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
    return result;
}

std::string utf8FromWide(const wchar_t* text, int length)
{
    // `length` counts characters without a closing zero, so the measured size has none either and
    // the string gets exactly the text.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
    return result;
}

namespace systemfile {

namespace {

// The system's text for the last error, without its closing full stop and line end, so that
// it reads like strerror's.
std::string lastReason()
{
    // Taken first, because the calls below may set another last error; the fallback text needs
    // this one.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast and the LocalFree. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
    // arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? utf8FromWide(text, static_cast<int>(length)) : std::string();
    LocalFree(text);
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "system error " + std::to_string(code) : reason;
}

HANDLE handleOf(Handle file)
{
    return reinterpret_cast<HANDLE>(file);
}

}  // namespace

Handle createNew(const std::string& path, bool& taken, std::string& reason)
{
    // The share mode 0 keeps others from opening the file until it is closed; CREATE_NEW fails if
    // the name exists.
    const HANDLE file = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        reason = lastReason();
        return noHandle;
    }
    taken = false;
    return reinterpret_cast<Handle>(file);
}

bool writeAll(Handle file, std::string_view content, std::string& reason)
{
    // WriteFile takes a 32-bit count, so larger content goes in pieces: 2.5 GiB is sent as 1, 1
    // and 0.5 GiB.
    constexpr std::size_t largestWrite = 1u << 30;
    for (std::size_t written = 0; written < content.size();) {
        const auto size = static_cast<DWORD>(std::min(content.size() - written, largestWrite));
        DWORD count = 0;
        if (!WriteFile(handleOf(file), content.data() + written, size, &count, nullptr) ||
            count == 0) {
            reason = lastReason();
            return false;
        }
        written += count;
    }
    return true;
}

bool flushToDisk(Handle file, std::string& reason)
{
    if (FlushFileBuffers(handleOf(file)))
        return true;
    reason = lastReason();
    return false;
}

bool close(Handle file, std::string& reason)
{
    if (CloseHandle(handleOf(file)))
        return true;
    reason = lastReason();
    return false;
}

// Write-through: the call returns when the move is on the disk, which is what flushing the
// folder gives on POSIX.
bool replace(const std::string& from, const std::string& to, std::string& reason)
{
    if (MoveFileExW(wideFromUtf8(from).c_str(), wideFromUtf8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = lastReason();
    return false;
}

bool moveWithoutReplacing(const std::string& from, const std::string& to, bool& taken,
                          std::string& reason)
{
    taken = false;
    // Without MOVEFILE_REPLACE_EXISTING the call itself fails on an existing name, so no separate
    // check is needed beforehand.
    if (MoveFileExW(wideFromUtf8(from).c_str(), wideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD code = GetLastError();
    taken = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    reason = lastReason();
    return false;
}

// The move was written through; Windows cannot flush a folder without administrator rights.
void flushFolder(const std::string&)
{ }

void remove(const std::string& path)
{
    DeleteFileW(wideFromUtf8(path).c_str());
}

std::string lastErrorText()
{
    return lastReason();
}

long processId()
{
    return static_cast<long>(GetCurrentProcessId());
}

}  // namespace systemfile
