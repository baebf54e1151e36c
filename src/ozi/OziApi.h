#pragma once
// The only code that knows the map program's API library. The library is loaded by name at
// the first call: oziapi.dll on Windows (stdcall), liboziapi.so elsewhere (the program's own
// map bridge), looked up beside the executable first. Texts go to the library as the address
// of a pointer to a NUL-terminated string; the library may replace the pointer, so returned
// texts are read back through it. A library that cannot be loaded, or lacks one of the six
// functions, turns every call into a no-op that returns 0 and leaves out-parameters as they were.

#include <memory>
#include <string>

class OziApi {
public:
    // The map program's library, by name.
    OziApi();
    // A library at an explicit path (tests load a recording double this way).
    explicit OziApi(std::string libraryPath);
    ~OziApi();
    OziApi(const OziApi&) = delete;
    OziApi& operator=(const OziApi&) = delete;

    // True when the library is loaded with all six functions; loads it on first use.
    bool available();

    // `text` goes in and comes back as the library leaves it; `length` likewise.
    int oziGetApiVersion(std::string& text, int& length);
    int oziGetOziVersion(std::string& text, int& length);
    int oziDeleteWpByName(const std::string& name);
    int oziCreateWP(const std::string& name, int symbol, double latitude, double longitude,
                    double altitude, double wpDate, int mapDisplayFormat, int pointerDirection,
                    int garminDisplayFormat, int foreColor, int backColor, int proximityDistance,
                    const std::string& description, int fontSize, int fontStyle, int symbolSize);
    int oziSendMMstring(const std::string& sentence);
    int oziStartMMapi();

private:
    struct Library;
    Library& library();

    std::string path_;
    bool byName_;
    std::unique_ptr<Library> library_;
};
