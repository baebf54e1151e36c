/*
 * Runs a child process and talks to it over one stream socket. start() forks and learns whether
 * exec worked before it stores the socket and pid; write(), closeInput() and read() then use that
 * socket, and stop() closes it, collects the child and resets both fields. A pid above 0 is what
 * marks a helper as started, so it stays set after the child has ended by itself, until stop() is
 * called.
 */
#include "ozi/HelperProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string lastReason()
{
    return std::strerror(errno);
}

}  // namespace

// One socket pair serves as the helper's standard input and output: unlike a pipe, a send to a
// helper that has ended fails with EPIPE instead of raising SIGPIPE in the program.
struct HelperProcess::Handles {
    int socket = -1;
    pid_t pid = -1;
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
    // One object holds one helper: an earlier one is ended first, or its socket and pid would be
    // lost.
    stop();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = lastReason();
        return false;
    }
    // Whether exec failed reaches the program through a pipe that closes on a successful exec.
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        error = lastReason();
        close(pair[0]);
        close(pair[1]);
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The copies made by dup2 do not inherit close-on-exec, so descriptors 0 and 1 survive the
        // exec while the originals close.
        dup2(pair[1], 0);
        dup2(pair[1], 1);
        execv(program.c_str(), argv.data());
        const int code = errno;
        [[maybe_unused]] const ssize_t written = ::write(status[1], &code, sizeof code);
        // _exit skips the exit handlers and stream buffers copied from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    close(pair[1]);
    // The parent's copy of the write end must be closed before the read below, which would
    // otherwise never see the end of the pipe after a successful exec.
    close(status[1]);
    if (pid < 0) {
        error = lastReason();
        close(pair[0]);
        close(status[0]);
        return false;
    }
    int code = 0;
    ssize_t got = 0;
    do
        got = ::read(status[0], &code, sizeof code);
    while (got < 0 && errno == EINTR);
    close(status[0]);
    // A whole int arrives only when exec failed; on success the pipe closes empty and the read
    // gives 0.
    if (got == sizeof code) {
        error = std::strerror(code);
        close(pair[0]);
        // The child has already failed and is about to exit; waiting for it here keeps it from
        // staying behind as a zombie.
        waitpid(pid, nullptr, 0);
        return false;
    }
    handles_->socket = pair[0];
    handles_->pid = pid;
    return true;
}

bool HelperProcess::started() const
{
    return handles_->pid > 0;
}

bool HelperProcess::write(std::string_view bytes, std::string& error)
{
    while (!bytes.empty()) {
        const ssize_t sent = send(handles_->socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            error = lastReason();
            return false;
        }
        // A stream socket may accept only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void HelperProcess::closeInput()
{
    // Only the sending direction is shut, so what the helper still writes can be read afterwards.
    shutdown(handles_->socket, SHUT_WR);
}

HelperProcess::Read HelperProcess::read(std::string& bytes, std::chrono::milliseconds timeout,
                                        std::string& error)
{
    pollfd ready{handles_->socket, POLLIN, 0};
    int count = 0;
    do
        count = poll(&ready, 1, static_cast<int>(timeout.count()));
    while (count < 0 && errno == EINTR);
    if (count < 0) {
        error = lastReason();
        return Read::Failed;
    }
    if (count == 0)
        return Read::TimedOut;
    char buffer[65536];
    const ssize_t got = recv(handles_->socket, buffer, sizeof buffer, 0);
    if (got < 0) {
        error = lastReason();
        return errno == ECONNRESET ? Read::Ended : Read::Failed;
    }
    if (got == 0)
        return Read::Ended;
    bytes.append(buffer, static_cast<std::size_t>(got));
    return Read::Data;
}

std::string HelperProcess::stop()
{
    if (handles_->pid <= 0)
        return {};
    // Closing comes before the wait because it gives the helper the end of its input, the cue to
    // finish by itself.
    close(handles_->socket);
    int status = 0;
    // A helper that closed its end is given a moment to finish; one that still runs then is
    // killed.
    pid_t ended = 0;
    // Up to 50 checks 10 ms apart, about half a second in all; a helper that has already ended is
    // collected at the first check without sleeping.
    for (int wait = 0; wait < 50 && ended == 0; ++wait) {
        ended = waitpid(handles_->pid, &status, WNOHANG);
        if (ended == 0)
            usleep(10000);
    }
    if (ended == 0) {
        kill(handles_->pid, SIGKILL);
        waitpid(handles_->pid, &status, 0);
    }
    handles_->pid = -1;
    handles_->socket = -1;
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    return "ended by signal " + std::to_string(WTERMSIG(status));
}
