/*
 * Loads the map program's library on the first call and forwards each call to it through looked-up
 * function pointers. Every public function first asks available(), which loads the library through
 * library() and says whether all its functions were found; only then is a pointer used. Texts pass
 * through TextArgument, which gives the library the address of a pointer to a private copy and can
 * read the result back.
 */
#include "ozi/OziApi.h"

#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// Part of every function-pointer type below: on 32-bit Windows, a call with the wrong convention
// would unbalance the stack.
#define OZI_CALL __stdcall
#else
#include <dlfcn.h>
#include <unistd.h>
#define OZI_CALL
#endif

namespace {

using GetVersionFn = int(OZI_CALL*)(char** text, int* length);
using TextFn = int(OZI_CALL*)(char** text);
using CreateWpFn = int(OZI_CALL*)(char** name, int symbol, double latitude, double longitude,
                                  double altitude, double wpDate, int mapDisplayFormat,
                                  int pointerDirection, int garminDisplayFormat, int foreColor,
                                  int backColor, int proximityDistance, char** description,
                                  int fontSize, int fontStyle, int symbolSize);
using NoArgumentFn = int(OZI_CALL*)();

// Returned texts are read up to their NUL, but never further than this: a library that
// forgets the terminator must not make us read its whole address space.
constexpr std::size_t maximumReturnedText = 4096;

// A writable copy of a text, so that a library that writes through the pointer it is given
// touches only our own buffer.
struct TextArgument {
    // `room` adds zero bytes behind the terminator: "3.95" with a room of 256 makes a buffer of
    // 261 bytes.
    explicit TextArgument(const std::string& text, std::size_t room = 0)
        : buffer(text.begin(), text.end())
    {
        buffer.resize(text.size() + 1 + room, '\0');
        // Taken after the resize, which may move the storage.
        pointer = buffer.data();
    }
    // Reads through `pointer` and not `buffer`, because the library may have made it point
    // elsewhere. A null pointer gives an empty text.
    std::string readBack() const
    {
        if (pointer == nullptr)
            return {};
        const void* end = std::memchr(pointer, '\0', maximumReturnedText);
        const std::size_t size =
            end ? static_cast<std::size_t>(static_cast<const char*>(end) - pointer)
                : maximumReturnedText;
        return std::string(pointer, size);
    }
    std::vector<char> buffer;
    // The library receives the address of this member. If it is replaced, the new memory stays the
    // library's: nothing here frees it.
    char* pointer;
};

#ifndef _WIN32
std::string executableFolder()
{
    std::vector<char> path(4096);
    // readlink writes no terminator, so the text below is built from the returned length.
    const ssize_t size = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (size <= 0)
        return {};
    std::string text(path.data(), static_cast<std::size_t>(size));
    const auto slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}
#endif

}  // namespace

// Owns the library handle. The function pointers are valid only as long as this object lives,
// since its destructor unloads the library.
struct OziApi::Library {
#ifdef _WIN32
    HMODULE handle = nullptr;
#else
    void* handle = nullptr;
#endif
    GetVersionFn getApiVersion = nullptr;
    GetVersionFn getOziVersion = nullptr;
    TextFn deleteWpByName = nullptr;
    CreateWpFn createWp = nullptr;
    TextFn sendMMstring = nullptr;
    NoArgumentFn startMMapi = nullptr;
    // Can be false with the library open, when a function was not found.
    bool complete = false;

    template <typename Function>
    void find(Function& function, const char* name)
    {
#ifdef _WIN32
        function =
            reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
#else
        function = reinterpret_cast<Function>(dlsym(handle, name));
#endif
    }

    // `byName` matters only outside Windows: the name is tried in the executable's folder first,
    // then left to the loader's own search. An explicit path goes straight to the loader.
    void open(const std::string& path, bool byName)
    {
#ifdef _WIN32
        (void)byName;
        handle = LoadLibraryA(path.c_str());
#else
        if (byName) {
            const std::string folder = executableFolder();
            // RTLD_NOW makes a library with unresolved symbols fail here, not in a later call;
            // RTLD_LOCAL keeps its symbols out of the lookup for other libraries.
            if (!folder.empty())
                handle = dlopen((folder + '/' + path).c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (handle == nullptr)
            handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        // `complete` stays false, which makes the public functions return 0.
        if (handle == nullptr)
            return;
        find(getApiVersion, "oziGetApiVersion");
        find(getOziVersion, "oziGetOziVersion");
        find(deleteWpByName, "oziDeleteWpByName");
        find(createWp, "oziCreateWP");
        find(sendMMstring, "oziSendMMstring");
        find(startMMapi, "oziStartMMapi");
        complete = getApiVersion && getOziVersion && deleteWpByName && createWp && sendMMstring &&
                   startMMapi;
    }

    ~Library()
    {
        if (handle == nullptr)
            return;
#ifdef _WIN32
        FreeLibrary(handle);
#else
        dlclose(handle);
#endif
    }
};

#ifdef _WIN32
OziApi::OziApi() : path_("oziapi.dll"), byName_(true)
{ }
#else
OziApi::OziApi() : path_("liboziapi.so"), byName_(true)
{ }
#endif

OziApi::OziApi(std::string libraryPath) : path_(std::move(libraryPath)), byName_(false)
{ }

// Defined here because unique_ptr needs the full Library type to delete it, and the header only
// declares it.
OziApi::~OziApi() = default;

OziApi::Library& OziApi::library()
{
    // The object is kept even when open() fails, so a missing library is looked for once per
    // OziApi and not again at each call.
    if (!library_) {
        library_ = std::make_unique<Library>();
        library_->open(path_, byName_);
    }
    return *library_;
}

bool OziApi::available()
{
    return library().complete;
}

namespace {

// `function` is called unchecked, so callers must have seen available() return true.
int getVersion(GetVersionFn function, std::string& text, int& length)
{
    // Room for a library that writes its text into the buffer it is given.
    TextArgument argument(text, 256);
    int lengthArgument = length;
    const int result = function(&argument.pointer, &lengthArgument);
    // The text ends at its NUL; the length the library reports is passed on but does not cut it.
    text = argument.readBack();
    length = lengthArgument;
    return result;
}

}  // namespace

int OziApi::oziGetApiVersion(std::string& text, int& length)
{
    // available() must come first: it creates library_, which is dereferenced here without a
    // check.
    return available() ? getVersion(library_->getApiVersion, text, length) : 0;
}

int OziApi::oziGetOziVersion(std::string& text, int& length)
{
    return available() ? getVersion(library_->getOziVersion, text, length) : 0;
}

int OziApi::oziDeleteWpByName(const std::string& name)
{
    if (!available())
        return 0;
    TextArgument argument(name);
    return library_->deleteWpByName(&argument.pointer);
}

int OziApi::oziCreateWP(const std::string& name, int symbol, double latitude, double longitude,
                        double altitude, double wpDate, int mapDisplayFormat, int pointerDirection,
                        int garminDisplayFormat, int foreColor, int backColor,
                        int proximityDistance, const std::string& description, int fontSize,
                        int fontStyle, int symbolSize)
{
    if (!available())
        return 0;
    // Both copies must outlive the call, as the library works on their buffers.
    TextArgument nameArgument(name);
    TextArgument descriptionArgument(description);
    return library_->createWp(&nameArgument.pointer, symbol, latitude, longitude, altitude, wpDate,
                              mapDisplayFormat, pointerDirection, garminDisplayFormat, foreColor,
                              backColor, proximityDistance, &descriptionArgument.pointer, fontSize,
                              fontStyle, symbolSize);
}

int OziApi::oziSendMMstring(const std::string& sentence)
{
    if (!available())
        return 0;
    TextArgument argument(sentence);
    return library_->sendMMstring(&argument.pointer);
}

int OziApi::oziStartMMapi()
{
    return available() ? library_->startMMapi() : 0;
}
