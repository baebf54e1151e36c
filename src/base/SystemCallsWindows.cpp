/*
 * Wraps the Microsoft C runtime for time and standard streams and the Win32 API for crash handling
 * and the program's path, which is turned from UTF-16 to UTF-8 on return.
 */
#include "base/SystemCalls.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "base/WindowsText.h"

bool localCivilTime(std::time_t when, std::tm& local)
{
    return localtime_s(&local, &when) == 0;
}

void useBinaryStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::size_t readStandardInput(char* buffer, std::size_t size)
{
    // _read takes an unsigned count and returns an int, so a request is capped at 1 GiB to fit
    // both.
    const int got = _read(0, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

namespace {

LONG WINAPI endWithTheExceptionCode(EXCEPTION_POINTERS* exception)
{
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void endQuietlyOnCrash()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(endWithTheExceptionCode);
}

std::string executableFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that does not fit gives the full buffer size back, so that value means a cut path,
    // not a long one.
    if (size == 0 || size >= path.size())
        return {};
    path.resize(size);
    const auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return {};
    return utf8FromWide(path.data(), static_cast<int>(separator));
}
