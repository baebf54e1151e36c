#pragma once
// A helper program started by the program, its standard input and output connected to the
// program, its standard error left to the program's own. One source file per system.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HelperProcess {
public:
    HelperProcess();
    // Ends the helper if it still runs.
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // `program` is a UTF-8 path. False, with the system's reason, when it cannot be started.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               std::string& error);
    bool started() const;

    // All of `bytes`; false with a reason when the helper no longer reads.
    bool write(std::string_view bytes, std::string& error);

    // The helper's standard input ends: it reads the end of its input.
    void closeInput();

    enum class Read { Data, TimedOut, Ended, Failed };
    // Appends what the helper wrote, waiting at most `timeout` for the first byte. Ended: the
    // helper closed its output (it ended).
    Read read(std::string& bytes, std::chrono::milliseconds timeout, std::string& error);

    // Ends the helper (killed if it still runs) and says how it ended: "exit code 3", "ended by
    // signal 6".
    std::string stop();

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};
