#pragma once
// The program's side of vistrel-ozi32: starts the helper at the first call, sends each call
// and waits for its answer, at most `answerTimeout`. A helper that cannot be started, ends,
// answers with a broken message, does not answer in time, or cannot use the map program's
// library leaves the link lost with the reason in words; the helper is then ended, and the
// next call starts it again.

#include "ozi/HelperProcess.h"
#include "ozi/HelperProtocol.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class OziHelperLink {
public:
    // `libraryPath` empty: the helper loads the map program's library by its name.
    OziHelperLink(std::string helperPath, std::string libraryPath,
                  std::chrono::milliseconds answerTimeout = std::chrono::seconds(5));

    // The helper's answer (done or failed as the helper says), or nothing when the link is lost.
    std::optional<HelperAnswer> call(const HelperRequest& request);

    // Starts the helper when it does not run; true when it runs and can use the library.
    bool ready();

    bool lost() const { return lost_; }
    // Why the link was lost last, for the status window; empty while it is not.
    const std::string& reason() const { return reason_; }

    // Told the reason each time the link is lost.
    std::function<void(const std::string& reason)> lostHandler;

private:
    bool startHelper();
    std::optional<HelperAnswer> nextAnswer();
    void lose(const std::string& reason);

    std::string helperPath_;
    std::string libraryPath_;
    std::chrono::milliseconds answerTimeout_;
    HelperProcess process_;
    HelperMessageReader reader_;
    bool lost_ = false;
    std::string reason_;
};
