#include "ozi/HelperProcess.h"

#include "base/SystemFile.h"
#include "base/WindowsText.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

struct HelperProcess::Handles {
    HANDLE process = nullptr;
    HANDLE input = nullptr;   // the helper's standard input, our end
    HANDLE output = nullptr;  // the helper's standard output, our end
};

HelperProcess::HelperProcess() : handles_(std::make_unique<Handles>())
{ }

HelperProcess::~HelperProcess()
{
    stop();
}

bool HelperProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                          std::string& error)
{
    stop();
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!CreatePipe(&childInput, &handles_->input, &inherited, 0)) {
        error = systemfile::lastErrorText();
        return false;
    }
    if (!CreatePipe(&handles_->output, &childOutput, &inherited, 0)) {
        error = systemfile::lastErrorText();
        CloseHandle(childInput);
        CloseHandle(handles_->input);
        handles_->input = nullptr;
        return false;
    }
    // Our ends stay ours: a helper holding them would keep its own input open.
    SetHandleInformation(handles_->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(handles_->output, HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine = quoted(wideFromUtf8(program));
    for (const std::string& argument : arguments)
        commandLine += L" " + quoted(wideFromUtf8(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION created{};
    const BOOL ok =
        CreateProcessW(wideFromUtf8(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &created);
    if (!ok)
        error = systemfile::lastErrorText();
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!ok) {
        CloseHandle(handles_->input);
        CloseHandle(handles_->output);
        handles_->input = handles_->output = nullptr;
        return false;
    }
    CloseHandle(created.hThread);
    handles_->process = created.hProcess;
    return true;
}

bool HelperProcess::started() const
{
    return handles_->process != nullptr;
}

bool HelperProcess::write(std::string_view bytes, std::string& error)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!WriteFile(handles_->input, bytes.data(), size, &written, nullptr) || written == 0) {
            error = systemfile::lastErrorText();
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

void HelperProcess::closeInput()
{
    if (handles_->input != nullptr)
        CloseHandle(handles_->input);
    handles_->input = nullptr;
}

// Anonymous pipes have no waiting read with a time limit: the pipe is looked into until bytes
// are there, the helper has closed it, or the time is up.
HelperProcess::Read HelperProcess::read(std::string& bytes, std::chrono::milliseconds timeout,
                                        std::string& error)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(handles_->output, nullptr, 0, nullptr, &available, nullptr)) {
            if (GetLastError() == ERROR_BROKEN_PIPE)
                return Read::Ended;
            error = systemfile::lastErrorText();
            return Read::Failed;
        }
        if (available > 0)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return Read::TimedOut;
        Sleep(1);
    }
    char buffer[65536];
    DWORD got = 0;
    if (!ReadFile(handles_->output, buffer, sizeof buffer, &got, nullptr)) {
        if (GetLastError() == ERROR_BROKEN_PIPE)
            return Read::Ended;
        error = systemfile::lastErrorText();
        return Read::Failed;
    }
    bytes.append(buffer, got);
    return Read::Data;
}

std::string HelperProcess::stop()
{
    if (handles_->process == nullptr)
        return {};
    closeInput();
    CloseHandle(handles_->output);
    // A helper that closed its end is given a moment to finish; one that still runs then is
    // ended.
    if (WaitForSingleObject(handles_->process, 500) == WAIT_TIMEOUT) {
        TerminateProcess(handles_->process, 1);
        WaitForSingleObject(handles_->process, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(handles_->process, &code);
    CloseHandle(handles_->process);
    *handles_ = Handles{};
    char text[32];
    // Large codes are the system's status of a crash (0xC0000005 for an access violation).
    if (code > 0xFFFF)
        std::snprintf(text, sizeof text, "exit code 0x%lX", static_cast<unsigned long>(code));
    else
        std::snprintf(text, sizeof text, "exit code %lu", static_cast<unsigned long>(code));
    return text;
}
