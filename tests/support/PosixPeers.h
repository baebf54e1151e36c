#pragma once
// Test helpers without Qt on POSIX: free loopback ports, child processes
// stopped by their id, a TCP client with a bounded wait, and a CSV line splitter.

#include "support/TestFiles.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A port on 127.0.0.1 that was free a moment ago, at most `highest` (peers such as Dire Wolf
// refuse the top of the ephemeral range).
std::uint16_t freeLoopbackPort(std::uint16_t highest = 49151);

// Waits until `condition` holds, at most `timeout`.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A child process; its standard output can be read line by line, standard error goes to
// `errorLog` when one is given. The destructor stops it (SIGTERM, then SIGKILL) by its id.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments,
                          const std::string& errorLog = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // The next line of standard output, waiting at most `timeout`; false on timeout or end.
    bool readLine(std::string& line, std::chrono::milliseconds timeout);
    // Waits for the end and returns the whole standard output.
    std::string readAll(std::chrono::milliseconds timeout);
    int wait();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffer_;
    bool ended_ = false;
    int status_ = -1;
};

// A blocking-free TCP client on 127.0.0.1.
class LoopbackClient {
public:
    explicit LoopbackClient(std::uint16_t port);
    ~LoopbackClient();
    bool connected() const { return socket_ >= 0; }
    // Reads until `count` bytes arrived or `timeout` passed.
    std::string read(std::size_t count, std::chrono::milliseconds timeout);
    void setReceiveBuffer(int bytes);
    // What the system holds for this client before it stops accepting bytes for it.
    std::size_t receiveBuffer() const;
    // Ends what this client sends (as `nc -N` does at the end of its input); it goes on reading.
    void shutdownSending();
    void close();

private:
    int socket_ = -1;
};

bool canConnect(std::uint16_t port);

// Another program's listening socket on a free loopback port.
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    std::uint16_t port() const { return port_; }
    void close();

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
};

// A loopback port whose connections are never answered, as a host that drops every packet:
// a listening socket that accepts nothing, its queue of waiting connections filled, so the
// system drops any further request to connect and the client waits.
class UnansweredListener {
public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;
    // 0 when the port could not be set up so.
    std::uint16_t port() const { return port_; }

private:
    int socket_ = -1;
    std::vector<int> fillers_;
    std::uint16_t port_ = 0;
};

std::vector<std::string> csvFields(const std::string& line);
