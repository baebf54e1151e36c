/*
 * Gives tests real peers on the local machine: ports, child processes, TCP clients and listeners,
 * built directly on POSIX calls. Waits with a time limit take a deadline on the steady clock and
 * work out the time left on each round, so an interrupted poll neither ends nor lengthens them.
 * The classes own their descriptors and release them in their destructors. Failed socket setup is
 * not thrown but shows as a port of 0 or a client that is not connected, so tests have to check
 * for it.
 */
#include "support/PosixPeers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The port bound on 127.0.0.1 (any free one for 0), or 0 when it cannot be bound.
std::uint16_t bindLoopback(std::uint16_t port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // getsockname overwrites the address with the port really bound, which is how a request for
    // port 0 learns the system's choice. If socket() failed, bind fails on -1 and the result is 0.
    const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(s);
    // The socket is already closed here, so the port is free but not reserved: another program can
    // take it before the caller does.
    return bound ? ntohs(address.sin_port) : 0;
}

}  // namespace

std::uint16_t freeLoopbackPort(std::uint16_t highest)
{
    // The system hands out ports from its ephemeral range, which reaches above what some
    // peers accept: Dire Wolf silently takes 8000 instead of a port above 49151.
    const std::uint16_t any = bindLoopback(0);
    if (any != 0 && any <= highest)
        return any;
    // Seeded anew on each call, so test programs running side by side try different ports.
    std::minstd_rand random(std::random_device{}());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Gives 1024 up to and including highest: for 49151 there are 48128 values, and the
        // largest remainder, 48127, gives 49151. highest has to be at least 1024 for the range to
        // hold.
        const auto port = static_cast<std::uint16_t>(1024 + random() % (highest - 1024u + 1));
        if (bindLoopback(port) == port)
            return port;
    }
    throw std::runtime_error("no free port");
}

// The condition is tested before the clock, so it runs at least once even with a timeout of zero,
// and once more after the last sleep.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& errorLog)
{
    int pipeEnds[2];
    // With O_CLOEXEC neither pipe end survives exec in the child. The copy that dup2 puts on
    // descriptor 1 does not carry the flag and stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeEnds[1], 1);
        const int error =
            errorLog.empty() ? -1 : open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Without a log, or when it cannot be opened, the child keeps the standard error of the
        // test program.
        if (error >= 0)
            dup2(error, 2);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp failed; wait() then returns 127. _exit skips the exit handlers
        // and buffered output that the child copied from the test program.
        _exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its own writing end. If it stayed open, reading would never see the
    // end of the output after the child has gone.
    output_ = pipeEnds[0];
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess()
{
    // After wait() the id has been given back to the system and may belong to another process, so
    // it must not be signalled any more.
    if (!ended_ && pid_ > 0) {
        kill(pid_, SIGTERM);
        // Allows 50 times 20 ms, about one second, for a normal end. waitpid returns 0 while the
        // child runs; once the loop has collected the child, the next call returns -1, so SIGKILL
        // is skipped.
        for (int i = 0; i < 50 && waitpid(pid_, &status_, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(pid_, &status_, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    if (output_ >= 0)
        ::close(output_);
}

bool ChildProcess::readLine(std::string& line, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A line already in the buffer is returned without touching the pipe, so several lines
        // that arrived in one chunk come out one per call, even after the output has ended.
        const auto newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || output_ < 0)
            return false;
        pollfd descriptor{output_, POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t count = ::read(output_, chunk, sizeof chunk);
        // At the end of the output a last line without a line feed gets one, so the next round
        // returns it: "a" LF "b" gives a, then b, then false. After a timeout, by contrast, an
        // unfinished line stays in the buffer for the next call.
        if (count <= 0) {
            ::close(output_);
            output_ = -1;
            if (buffer_.empty())
                return false;
            buffer_ += '\n';
            continue;
        }
        buffer_.append(chunk, static_cast<std::size_t>(count));
    }
}

// The timeout starts again for each line, so the whole call can take longer, and a longer silence
// ends it as the end of output does. The last line gets a line feed even if the child wrote none.
std::string ChildProcess::readAll(std::chrono::milliseconds timeout)
{
    std::string all;
    for (std::string line; readLine(line, timeout);)
        all += line + '\n';
    return all;
}

// Waits without a limit. A child that fills the pipe blocks until it is read, so read large output
// first. The status is collected once and kept for later calls; -1 means the child did not exit by
// itself, for instance because of a signal.
int ChildProcess::wait()
{
    if (!ended_) {
        waitpid(pid_, &status_, 0);
        ended_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

LoopbackClient::LoopbackClient(std::uint16_t port)
{
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Closing sets socket_ to -1, which is how connected() reports the failure.
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        close();
}

LoopbackClient::~LoopbackClient()
{
    close();
}

// Can be called again without harm, as the destructor does after an explicit close. The :: picks
// the system call instead of this method.
void LoopbackClient::close()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

void LoopbackClient::shutdownSending()
{
    shutdown(socket_, SHUT_WR);
}

void LoopbackClient::setReceiveBuffer(int bytes)
{
    // The system may adjust the size, and Linux doubles it, so receiveBuffer() tells what is
    // really in force.
    setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

std::size_t LoopbackClient::receiveBuffer() const
{
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (getsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0 || bytes < 0)
        return 0;
    return static_cast<std::size_t>(bytes);
}

std::string LoopbackClient::read(std::size_t count, std::chrono::milliseconds timeout)
{
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (received.size() < count && socket_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd descriptor{socket_, POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        // Asks for no more than is still missing, so later bytes stay in the socket for the next
        // read. For 5000 bytes a first chunk of 4096 leaves 904 to ask for.
        const ssize_t n = recv(socket_, chunk, std::min(sizeof chunk, count - received.size()), 0);
        // The peer has closed or the connection failed. What arrived so far is returned, so a
        // result shorter than count can mean this or a timeout.
        if (n <= 0)
            break;
        received.append(chunk, static_cast<std::size_t>(n));
    }
    return received;
}

// The connection is closed again on return, so the listener sees a peer that comes and goes
// without sending.
bool canConnect(std::uint16_t port)
{
    LoopbackClient client(port);
    return client.connected();
}

// Nothing here accepts connections, but the system completes them in the queue, so a client can
// still connect. With no port set, bind picks a free one; on failure port() stays 0.
LoopbackListener::LoopbackListener()
{
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_, 4) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close();
        return;
    }
    port_ = ntohs(address.sin_port);
}

UnansweredListener::UnansweredListener()
{
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_, 0) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    // Connections are made until one is left waiting: the queue is then full.
    for (int i = 0; i < 16; ++i) {
        // Non-blocking, because a connect to a full queue would otherwise hold up the constructor.
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (filler < 0)
            return;
        // Stored before connect, so the destructor closes it whichever way the loop ends.
        fillers_.push_back(filler);
        if (connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            continue;
        if (errno != EINPROGRESS)
            return;
        pollfd descriptor{filler, POLLOUT, 0};
        // No answer within 300 ms shows that the queue is full. Only then is the port made known;
        // the other ways out leave it 0.
        if (poll(&descriptor, 1, 300) == 0) {
            port_ = ntohs(address.sin_port);
            return;
        }
    }
}

UnansweredListener::~UnansweredListener()
{
    for (const int filler : fillers_)
        ::close(filler);
    if (socket_ >= 0)
        ::close(socket_);
}

LoopbackListener::~LoopbackListener()
{
    close();
}

// port_ keeps its number, so a test can still name the port after nothing listens on it any more.
void LoopbackListener::close()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

std::vector<std::string> csvFields(const std::string& line)
{
    // Starts with one empty field, so an empty line gives one field and a comma at the end adds an
    // empty last one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote has to be looked for before a closing one, and the extra step skips
            // its second half. The line a,"b,""c""" gives the fields a and b,"c".
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            // Reached only outside quotes, so a quoted comma stays in its field.
            fields.emplace_back();
        } else if (c != '\r') {
            // A carriage return outside quotes is dropped, so lines ending in CR LF give the same
            // fields.
            fields.back() += c;
        }
    }
    return fields;
}
