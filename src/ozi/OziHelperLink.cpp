#include "ozi/OziHelperLink.h"

#include <utility>

OziHelperLink::OziHelperLink(std::string helperPath, std::string libraryPath,
                             std::chrono::milliseconds answerTimeout)
    : helperPath_(std::move(helperPath)),
      libraryPath_(std::move(libraryPath)),
      answerTimeout_(answerTimeout)
{ }

void OziHelperLink::lose(const std::string& reason)
{
    lost_ = true;
    reason_ = reason;
    process_.stop();
    reader_ = HelperMessageReader();
    if (lostHandler)
        lostHandler(reason);
}

bool OziHelperLink::startHelper()
{
    std::string error;
    std::vector<std::string> arguments;
    if (!libraryPath_.empty())
        arguments.push_back(libraryPath_);
    if (!process_.start(helperPath_, arguments, error)) {
        lose("the map helper " + helperPath_ + " cannot be started: " + error);
        return false;
    }
    const std::optional<HelperAnswer> greeting = nextAnswer();
    if (!greeting)
        return false;
    if (!greeting->done) {
        const auto* text = greeting->values.empty()
                               ? nullptr
                               : std::get_if<std::string>(&greeting->values.front());
        lose("the map helper cannot use the map program's library: " +
             (text ? *text : std::string("no reason given")));
        return false;
    }
    lost_ = false;
    reason_.clear();
    return true;
}

std::optional<HelperAnswer> OziHelperLink::nextAnswer()
{
    const auto deadline = std::chrono::steady_clock::now() + answerTimeout_;
    for (;;) {
        std::string error;
        if (std::optional<std::string> message = reader_.next(error)) {
            std::optional<HelperAnswer> answer = decodeAnswer(*message, error);
            if (!answer)
                lose("the map helper sent a broken answer: " + error);
            return answer;
        }
        if (!error.empty()) {
            lose("the map helper sent a broken answer: " + error);
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        std::string bytes;
        const HelperProcess::Read read =
            process_.read(bytes, std::max(left, std::chrono::milliseconds(0)), error);
        if (read == HelperProcess::Read::Data) {
            reader_.feed(bytes);
            continue;
        }
        if (read == HelperProcess::Read::TimedOut) {
            lose("the map helper did not answer within " + std::to_string(answerTimeout_.count()) +
                 " ms");
        } else if (read == HelperProcess::Read::Ended) {
            const bool part = reader_.holdsPart();
            const std::string ending = process_.stop();
            lose(std::string("the map helper ended") + (part ? " in the middle of an answer" : "") +
                 " (" + ending + ")");
        } else {
            lose("the map helper cannot be read: " + error);
        }
        return std::nullopt;
    }
}

bool OziHelperLink::ready()
{
    return process_.started() || startHelper();
}

std::optional<HelperAnswer> OziHelperLink::call(const HelperRequest& request)
{
    if (!process_.started() && !startHelper())
        return std::nullopt;
    std::string error;
    if (!process_.write(frameMessage(encodeRequest(request)), error)) {
        const std::string ending = process_.stop();
        lose("the map helper ended (" + ending + ")");
        return std::nullopt;
    }
    return nextAnswer();
}
