#pragma once
// Shared by the map-link tests: the recording stand-in library (the same instance OziApi
// loads, reached through a second handle), and a station table filled with plain rows.

#include "base/DateValue.h"
#include "base/LocaleTexts.h"
#include "intake/StationTable.h"
#include "ozi/ConnectionCheck.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <sstream>
#include <string>
#include <vector>

class OziDouble {
public:
#ifdef _WIN32
    explicit OziDouble(const char* path) : handle_(LoadLibraryA(path))
    {
        if (handle_ == nullptr)
            throw std::runtime_error(std::string("cannot load the test double: ") + path);
        record_ = reinterpret_cast<const char* (*)()>(
            reinterpret_cast<void*>(GetProcAddress(handle_, "oziDoubleRecord")));
        reset_ = reinterpret_cast<void (*)(const char*, const char*, int)>(
            reinterpret_cast<void*>(GetProcAddress(handle_, "oziDoubleReset")));
        reset("", 1);
    }
    ~OziDouble()
    {
        FreeLibrary(handle_);
    }
#else
    explicit OziDouble(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle_ == nullptr)
            throw std::runtime_error(std::string("cannot load the test double: ") + dlerror());
        record_ = reinterpret_cast<const char* (*)()>(dlsym(handle_, "oziDoubleRecord"));
        reset_ = reinterpret_cast<void (*)(const char*, const char*, int)>(
            dlsym(handle_, "oziDoubleReset"));
        reset("", 1);
    }
    ~OziDouble()
    {
        dlclose(handle_);
    }
#endif
    OziDouble(const OziDouble&) = delete;
    OziDouble& operator=(const OziDouble&) = delete;

    // Clears the record; the library then reports `oziVersion` and numbers waypoints from
    // `firstNumber`.
    void reset(const char* oziVersion, int firstNumber)
    {
        reset_("9.99", oziVersion, firstNumber);
    }
    // One entry per call: the function's name and its arguments, joined by "|".
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::istringstream in(record_());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
#ifdef _WIN32
    HMODULE handle_;
#else
    void* handle_;
#endif
    const char* (*record_)();
    void (*reset_)(const char*, const char*, int);
};

struct StationValues {
    std::string name;
    double latitude = 51.5;
    double longitude = -0.25;
    double altitude = 1250;
    double speed = 12;
    double course = 270;
    std::string description = "Fixed station";
    std::int32_t colour = 65535;
    // 2003-12-12 14:30:05 UTC
    CivilTime received{2003, 12, 12, 14, 30, 5};
};

inline int addStation(StationTable& table, const StationValues& v)
{
    const double utc = dateValueFromCivil(v.received);
    table.UpdateStation(v.name, 0, v.latitude, v.longitude, v.altitude, v.speed, v.course,
                        v.description, "AGWPE", v.name + ">APRS:!", v.colour, utc, 0, &utc);
    return table.FindStationRow(v.name);
}

// Runs the connection check to its end, one step per would-be event-loop turn.
inline void runCheck(ConnectionCheck& check)
{
    if (check.mnuOzi_Click()) {
        while (check.advance()) {
        }
    }
}
