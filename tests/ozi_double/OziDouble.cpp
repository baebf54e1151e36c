// A stand-in for the map program's API library: the same six functions, each recording its
// call with every argument as one line of text, plus a few functions the tests use to read
// the record and to choose what the library answers.

#include <charconv>
#include <chrono>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

// The six functions use the map program's calling convention: stdcall on 32-bit Windows,
// where a caller that gets the convention wrong corrupts its stack; the library is linked with
// --kill-at so that they are exported by their plain names, as the real library exports them.
// The test functions beside them use the C convention.
#ifdef _WIN32
#define OZI_DOUBLE_EXPORT extern "C" __declspec(dllexport)
#define OZI_CALL __stdcall
#else
#define OZI_DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))
#define OZI_CALL
#endif

namespace {

std::string record;
std::string apiVersion = "9.99";
// A program in another process (the map helper) cannot reset it: the environment may choose it.
std::string oziVersion =
    std::getenv("OZI_DOUBLE_OZI_VERSION") ? std::getenv("OZI_DOUBLE_OZI_VERSION") : "";
int nextNumber = 1;

// The text a pointer argument points to, control characters written as \r, \n or \xHH so
// that every call stays on one line of the record.
std::string text(char** argument)
{
    if (argument == nullptr)
        return "<null address>";
    if (*argument == nullptr)
        return "<null text>";
    std::string out;
    for (const char* p = *argument; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20) {
            constexpr char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string number(double value)
{
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string number(int value)
{
    char buffer[16];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Also appended to the file OZI_DOUBLE_RECORD names, for tests that reach the library in
// another process (through the map helper).
void add(const std::string& line)
{
    record += line;
    record += '\n';
    if (const char* file = std::getenv("OZI_DOUBLE_RECORD"))
        std::ofstream(file, std::ios::binary | std::ios::app) << line << '\n';
}

// Straight to the process's standard output, past any buffer of the C library.
void writeToStandardOutput(const std::string& bytes)
{
#ifdef _WIN32
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
#else
    [[maybe_unused]] const ssize_t written = ::write(1, bytes.data(), bytes.size());
#endif
}

// Waypoint names that make the library misbehave as a broken one would: crash, hang, print
// into the output of the process that loaded it, or end that process in the middle of a
// message of its own.
void misbehaveFor(const std::string& name)
{
    if (name == "<chatter>")
        writeToStandardOutput("debug: creating a waypoint\n");
    if (name == "<cut>") {
        writeToStandardOutput(std::string("\x10\0\0\0\0i", 6));
        std::_Exit(0);
    }
    if (name == "<crash>") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    if (name == "<hang>")
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Hands back a text in the library's own memory, as the real library does.
void answer(const std::string& value, char** text, int* length)
{
    static std::string answered;
    answered = value;
    if (text != nullptr)
        *text = answered.data();
    if (length != nullptr)
        *length = static_cast<int>(answered.size());
}

}  // namespace

OZI_DOUBLE_EXPORT const char* oziDoubleRecord()
{
    return record.c_str();
}

OZI_DOUBLE_EXPORT void oziDoubleReset(const char* api, const char* ozi, int firstNumber)
{
    record.clear();
    apiVersion = api;
    oziVersion = ozi;
    nextNumber = firstNumber;
}

OZI_DOUBLE_EXPORT int OZI_CALL oziGetApiVersion(char** text, int* length)
{
    add("oziGetApiVersion");
    answer(apiVersion, text, length);
    return 0;
}

OZI_DOUBLE_EXPORT int OZI_CALL oziGetOziVersion(char** text, int* length)
{
    add("oziGetOziVersion");
    answer(oziVersion, text, length);
    return 0;
}

OZI_DOUBLE_EXPORT int OZI_CALL oziDeleteWpByName(char** name)
{
    add("oziDeleteWpByName|" + text(name));
    return 1;
}

OZI_DOUBLE_EXPORT int OZI_CALL oziCreateWP(char** name, int symbol, double latitude,
                                           double longitude, double altitude, double wpDate,
                                           int mapDisplayFormat, int pointerDirection,
                                           int garminDisplayFormat, int foreColor, int backColor,
                                           int proximityDistance, char** description, int fontSize,
                                           int fontStyle, int symbolSize)
{
    add("oziCreateWP|" + text(name) + '|' + number(symbol) + '|' + number(latitude) + '|' +
        number(longitude) + '|' + number(altitude) + '|' + number(wpDate) + '|' +
        number(mapDisplayFormat) + '|' + number(pointerDirection) + '|' +
        number(garminDisplayFormat) + '|' + number(foreColor) + '|' + number(backColor) + '|' +
        number(proximityDistance) + '|' + text(description) + '|' + number(fontSize) + '|' +
        number(fontStyle) + '|' + number(symbolSize));
    misbehaveFor(text(name));
    return nextNumber++;
}

OZI_DOUBLE_EXPORT int OZI_CALL oziSendMMstring(char** sentence)
{
    add("oziSendMMstring|" + text(sentence));
    return 0;
}

#ifndef OZI_DOUBLE_WITHOUT_START_MMAPI
OZI_DOUBLE_EXPORT int OZI_CALL oziStartMMapi()
{
    add("oziStartMMapi");
    return 0;
}
#endif
