#pragma once
// Environment variables and the exit code of std::system on every system.

#include <cstdlib>
#include <string>
#include <time.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

inline void setEnvironment(const char* name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void unsetEnvironment(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

// Reads TZ again after a change.
inline void readTimeZone()
{
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
}

// The program's exit code from what std::system returned.
inline int exitCodeOf(int systemStatus)
{
#ifdef _WIN32
    return systemStatus;
#else
    return WIFEXITED(systemStatus) ? WEXITSTATUS(systemStatus) : -1;
#endif
}
