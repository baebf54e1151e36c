#include "ozi/OziApi.h"

#include "base/SystemCalls.h"
#include "ozi/OziHelperLink.h"

#include <cstring>
#include <vector>

#include <utility>

#ifdef _WIN32
#include "base/SystemFile.h"

#include <windows.h>
#define OZI_CALL __stdcall
#else
#include <dlfcn.h>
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

}  // namespace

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
    bool complete = false;
    std::string failure;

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

    void open(const std::string& path, bool byName)
    {
#ifdef _WIN32
        (void)byName;
        handle = LoadLibraryA(path.c_str());
#else
        if (byName) {
            const std::string folder = executableFolder();
            if (!folder.empty())
                handle = dlopen((folder + '/' + path).c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (handle == nullptr)
            handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        if (handle == nullptr) {
#ifdef _WIN32
            failure = "cannot load " + path + ": " + systemfile::lastErrorText();
#else
            const char* reason = dlerror();
            failure = reason ? std::string(reason) : "cannot load " + path;
#endif
            return;
        }
        find(getApiVersion, "oziGetApiVersion");
        find(getOziVersion, "oziGetOziVersion");
        find(deleteWpByName, "oziDeleteWpByName");
        find(createWp, "oziCreateWP");
        find(sendMMstring, "oziSendMMstring");
        find(startMMapi, "oziStartMMapi");
        const std::pair<bool, const char*> functions[] = {
            {getApiVersion != nullptr, "oziGetApiVersion"},
            {getOziVersion != nullptr, "oziGetOziVersion"},
            {deleteWpByName != nullptr, "oziDeleteWpByName"},
            {createWp != nullptr, "oziCreateWP"},
            {sendMMstring != nullptr, "oziSendMMstring"},
            {startMMapi != nullptr, "oziStartMMapi"}};
        for (const auto& [found, name] : functions)
            if (!found) {
                failure = path + " lacks " + name;
                break;
            }
        complete = failure.empty();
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

#if defined(_WIN32) && defined(_WIN64)
// The map program's library is 32-bit: a 64-bit program reaches it through its helper.
OziApi::OziApi() : OziApi(ThroughHelper{executableFolder() + "\\vistrel-ozi32.exe", std::string()})
{ }
#elif defined(_WIN32)
OziApi::OziApi() : path_("oziapi.dll"), byName_(true)
{ }
#else
OziApi::OziApi() : path_("liboziapi.so"), byName_(true)
{ }
#endif

OziApi::OziApi(std::string libraryPath) : path_(std::move(libraryPath)), byName_(false)
{ }

OziApi::OziApi(ThroughHelper route)
    : path_(route.libraryPath),
      byName_(false),
      helper_(std::make_unique<OziHelperLink>(route.helperPath, route.libraryPath))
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
    if (helper_)
        return helper_->ready();
    return library().complete;
}

std::string OziApi::unavailableReason()
{
    if (helper_)
        return helper_->lost() ? helper_->reason() : std::string();
    return library().failure;
}

void OziApi::whenLinkLost(std::function<void(const std::string& reason)> handler)
{
    if (helper_)
        helper_->lostHandler = std::move(handler);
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

int OziApi::throughHelper(HelperRequest request)
{
    const std::optional<HelperAnswer> answer = helper_->call(request);
    if (!answer || !answer->done || answer->values.empty())
        return 0;
    const auto* result = std::get_if<std::int32_t>(&answer->values.front());
    return result ? *result : 0;
}

int OziApi::versionThroughHelper(HelperCall call, std::string& text, int& length)
{
    const std::optional<HelperAnswer> answer = helper_->call({call, {text, length}});
    if (!answer || !answer->done || answer->values.size() != 3)
        return 0;
    const auto* result = std::get_if<std::int32_t>(&answer->values[0]);
    const auto* answeredText = std::get_if<std::string>(&answer->values[1]);
    const auto* answeredLength = std::get_if<std::int32_t>(&answer->values[2]);
    if (!result || !answeredText || !answeredLength)
        return 0;
    text = *answeredText;
    length = *answeredLength;
    return *result;
}

int OziApi::oziGetApiVersion(std::string& text, int& length)
{
    if (helper_)
        return versionThroughHelper(HelperCall::GetApiVersion, text, length);
    return available() ? getVersion(library_->getApiVersion, text, length) : 0;
}

int OziApi::oziGetOziVersion(std::string& text, int& length)
{
    if (helper_)
        return versionThroughHelper(HelperCall::GetOziVersion, text, length);
    return available() ? getVersion(library_->getOziVersion, text, length) : 0;
}

int OziApi::oziDeleteWpByName(const std::string& name)
{
    if (helper_)
        return throughHelper({HelperCall::DeleteWpByName, {name}});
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
    if (helper_)
        return throughHelper(
            {HelperCall::CreateWP,
             {name, symbol, latitude, longitude, altitude, wpDate, mapDisplayFormat,
              pointerDirection, garminDisplayFormat, foreColor, backColor, proximityDistance,
              description, fontSize, fontStyle, symbolSize}});
    if (!available())
        return 0;
    TextArgument nameArgument(name);
    TextArgument descriptionArgument(description);
    return library_->createWp(&nameArgument.pointer, symbol, latitude, longitude, altitude, wpDate,
                              mapDisplayFormat, pointerDirection, garminDisplayFormat, foreColor,
                              backColor, proximityDistance, &descriptionArgument.pointer, fontSize,
                              fontStyle, symbolSize);
}

int OziApi::oziSendMMstring(const std::string& sentence)
{
    if (helper_)
        return throughHelper({HelperCall::SendMMstring, {sentence}});
    if (!available())
        return 0;
    TextArgument argument(sentence);
    return library_->sendMMstring(&argument.pointer);
}

int OziApi::oziStartMMapi()
{
    if (helper_)
        return throughHelper({HelperCall::StartMMapi, {}});
    return available() ? library_->startMMapi() : 0;
}
