/*
 * Time, standard input and the program's path come straight from POSIX calls and /proc, while the
 * two empty functions have nothing to set up.
 */
#include "base/SystemCalls.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

bool localCivilTime(std::time_t when, std::tm& local)
{
    return localtime_r(&when, &local) != nullptr;
}

void useBinaryStandardStreams()
{ }

std::size_t readStandardInput(char* buffer, std::size_t size)
{
    ssize_t got = 0;
    // A signal arriving before any byte fails with EINTR, which would otherwise pass for the end
    // of input.
    do
        got = read(0, buffer, size);
    while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void endQuietlyOnCrash()
{ }

std::string executableFolder()
{
    std::vector<char> path(4096);
    // readlink adds no closing zero, so the text is built from the size it returns.
    const ssize_t size = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (size <= 0)
        return {};
    std::string text(path.data(), static_cast<std::size_t>(size));
    const auto slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}
