#pragma once
// The link to the map program: the state OziExplorerRunning, the caption of the command that
// toggles it, and the check that connects when the map program reports version 1.05 or later.
// The check never waits inside a handler: the main window calls advance() once per
// event-loop turn (a zero-delay timer) while it returns true, and the status window shows
// the progress as a splash that closes itself by its own timers.

#include <functional>
#include <string>
#include <string_view>

class OziApi;

class ConnectionCheck {
public:
    explicit ConnectionCheck(OziApi& api) : api_(api) { }

    bool OziExplorerRunning() const { return running_; }
    // The caption of mnuOzi; the layout's "&Connect to OziExplorer" until the first check ends.
    const std::string& caption() const { return caption_; }
    bool inProgress() const { return step_ != Step::Idle; }

    // The command. While connected it disconnects at once, calling nothing, and returns false.
    // Otherwise it starts the check and returns true: call advance() on the following turns.
    // A command while a check is in progress is ignored (returns false).
    bool mnuOzi_Click();
    // Runs the next step of the check; returns true while more steps follow.
    bool advance();

    // The number at the start of a version text: blanks skipped, then digits with at most one
    // decimal point ("3.95.4" gives 3.95); 0 when the text does not start with a number.
    static double versionNumber(std::string_view text);

    // The status window, installed by the main window.
    std::function<void(const std::string&)> setStatus;
    std::function<void()> hideOkButton;
    std::function<void()> OK_Button;
    // Told whenever caption() changes.
    std::function<void()> captionChanged;

private:
    enum class Step { Idle, ShowProgress, QueryVersion, Finish };
    void setCaption(std::string caption);

    OziApi& api_;
    bool running_ = false;
    std::string caption_ = "&Connect to OziExplorer";
    Step step_ = Step::Idle;
};
