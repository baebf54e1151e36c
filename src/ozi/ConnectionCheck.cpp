/*
 * Checks in small steps whether OziExplorer answers, and keeps the menu caption and the running
 * state in line with the result. A menu click either disconnects or arms the check; the caller
 * then calls advance until it returns false, and each call does one step: show progress, query the
 * version, finish.
 */
#include "ozi/ConnectionCheck.h"

#include "ozi/OziApi.h"

#include <charconv>

namespace {

constexpr double minimumVersion = 1.05;

}  // namespace

bool ConnectionCheck::mnuOzi_Click()
{
    // A click during a check changes nothing.
    if (step_ != Step::Idle)
        return false;
    if (running_) {
        // The waypoints stay on the map; the status window is not touched.
        running_ = false;
        setCaption("Connect to OziExplorer");
        return false;
    }
    step_ = Step::ShowProgress;
    return true;
}

bool ConnectionCheck::advance()
{
    switch (step_) {
    case Step::Idle:
        return false;
    case Step::ShowProgress:
        if (setStatus)
            setStatus("OziExplorer is NOT running");
        if (hideOkButton)
            hideOkButton();
        step_ = Step::QueryVersion;
        return true;
    case Step::QueryVersion: {
        // The same variables for both calls: the map program's own version text is what
        // the second call leaves in them.
        std::string text;
        int length = 0;
        api_.oziGetApiVersion(text, length);
        api_.oziGetOziVersion(text, length);
        // Text without a readable number counts as 0, so it falls below the minimum and means not
        // started.
        if (versionNumber(text) >= minimumVersion) {
            running_ = true;
            if (setStatus)
                setStatus("OziExplorer is Running.");
            setCaption("Disconnect OziExplorer");
        } else {
            if (setStatus)
                setStatus("OziExplorer Not Started");
            setCaption("Connect to OziExplorer");
            running_ = false;
        }
        step_ = Step::Finish;
        return true;
    }
    case Step::Finish:
        // Idle is set before the callback, so a click handled inside it can already start a new
        // check.
        step_ = Step::Idle;
        if (OK_Button)
            OK_Button();
        return false;
    }
    return false;
}

// Reads the leading number and ignores what follows: "3.95.6" stops at the second point and gives
// 3.95. Blanks are skipped by hand because from_chars does not skip them.
double ConnectionCheck::versionNumber(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    std::size_t end = start;
    bool point = false;
    while (end < text.size()) {
        const char c = text[end];
        if (c == '.' && !point)
            point = true;
        else if (c < '0' || c > '9')
            break;
        ++end;
    }
    double value = 0;
    const auto result =
        std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0;
}

void ConnectionCheck::setCaption(std::string caption)
{
    // Stored first, so that the callback finds the new caption.
    caption_ = std::move(caption);
    if (captionChanged)
        captionChanged();
}
