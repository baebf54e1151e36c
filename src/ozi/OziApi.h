#pragma once
// The only code that knows the map program's API library. The library is loaded by name at
// the first call: oziapi.dll on Windows (stdcall; a 64-bit build reaches it through the
// 32-bit helper vistrel-ozi32), liboziapi.so elsewhere (the program's own
// map bridge), looked up beside the executable first. Texts go to the library as the address
// of a pointer to a NUL-terminated string; the library may replace the pointer, so returned
// texts are read back through it. A library that cannot be loaded, or lacks one of the six
// functions, turns every call into a no-op that returns 0 and leaves out-parameters as they were.

#include "ozi/HelperProtocol.h"

#include <functional>
#include <memory>
#include <string>

class OziHelperLink;

class OziApi {
public:
    // The map program's library, by name.
    OziApi();
    // A library at an explicit path (tests load a recording double this way).
    explicit OziApi(std::string libraryPath);
    // The library loaded by the map helper vistrel-ozi32 in a process of its own (the 32-bit
    // library in a 64-bit program), by its name when `libraryPath` is empty. The helper starts
    // at the first call and again at the call after it ended; while it cannot serve, the calls
    // are no-ops as for a library that cannot be loaded.
    struct ThroughHelper {
        std::string helperPath;
        std::string libraryPath;
    };
    explicit OziApi(ThroughHelper route);
    ~OziApi();
    OziApi(const OziApi&) = delete;
    OziApi& operator=(const OziApi&) = delete;

    // True when the library is loaded with all six functions; loads it on first use.
    bool available();
    // Why it is not: the library cannot be loaded (with the system's reason), or the first of
    // the six functions it lacks, or why the helper's link was lost last. Empty when available.
    std::string unavailableReason();
    // Through the helper: told the reason whenever the helper's link is lost, also in the
    // middle of an upload. A library loaded in-process cannot be lost.
    void whenLinkLost(std::function<void(const std::string& reason)> handler);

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
    int throughHelper(HelperRequest request);
    int versionThroughHelper(HelperCall call, std::string& text, int& length);

    std::string path_;
    bool byName_;
    std::unique_ptr<Library> library_;
    std::unique_ptr<OziHelperLink> helper_;
};
