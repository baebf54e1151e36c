#pragma once
// NMEA 0183 over TCP: the bridge is the server, map and GPS programs (gpsd, OpenCPN) connect
// and read sentences. It listens on 127.0.0.1 only. All work happens inside the calls, on the
// caller's thread, without ever blocking it: the sockets are non-blocking, each client has a
// bounded queue, and a client that falls further behind than that, or has gone, is dropped.
// What waits for a client counts the bytes its socket has not handed on yet as well as the
// queue, so the system's growing buffers cannot hide a client that stopped reading.
// At most 16 clients are served at once. When a 17th comes, the client that has taken no byte
// for the longest, at least 30 s, gives up its slot to it; when none has, the newcomer is
// closed as soon as it is accepted. So clients that connect and never read cannot lock out
// the ones that do.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A sentence ready for the wire: "*hh" (XOR of the bytes between "$" and "*") and CR LF
// appended, after any line end and any checksum it came with are removed. Empty for a text
// that is no sentence: not starting with "$" or "!", or holding bytes other than printable
// ASCII, or "*" anywhere but before a trailing checksum.
std::string nmeaLine(std::string_view sentence);

class NmeaServer {
public:
    static constexpr std::size_t maximumQueue = 64 * 1024;
    static constexpr std::size_t maximumClients = 16;
    static constexpr std::chrono::seconds idleBeforeGivingWay{30};

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // On the steady clock, or on `clock` (tests that must not wait 30 s).
    NmeaServer();
    explicit NmeaServer(Clock clock);
    ~NmeaServer();
    NmeaServer(const NmeaServer&) = delete;
    NmeaServer& operator=(const NmeaServer&) = delete;

    // Starts listening on 127.0.0.1:port (0: a port the system chooses); true when
    // listening, also when it already was. On failure lastError() holds the reason (errno;
    // EADDRINUSE when another program holds the port).
    bool listen(std::uint16_t port);
    int lastError() const { return lastError_; }
    bool listening() const { return listener_ >= 0; }
    std::uint16_t port() const { return port_; }

    // Accepts waiting clients and queues `line` for each, sending what each socket takes.
    void broadcast(std::string_view line);
    std::size_t clientCount() const { return clients_.size(); }
    // Clients closed on accept because `maximumClients` were connected and none had been
    // idle long enough to give way.
    std::uint64_t refusedClients() const { return refusedClients_; }
    // Clients that gave their slot to a newcomer, and clients dropped for falling behind.
    std::uint64_t clientsGivenWay() const { return clientsGivenWay_; }
    std::uint64_t clientsFallenBehind() const { return clientsFallenBehind_; }

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Client {
        int socket;
        std::string queue;
        // False once the client has closed its sending side; it may still read.
        bool sending = true;
        // Bytes handed to the socket, and of those the ones the client's side has taken.
        std::uint64_t handed = 0;
        std::uint64_t taken = 0;
        TimePoint lastHanded;
        TimePoint lastTaken;
    };
    void acceptWaiting();
    // The client whose slot a newcomer may have, or end() when none has been idle long enough.
    std::vector<Client>::iterator idlestClient(TimePoint now);
    // False when the client is to be dropped.
    bool service(Client& client, TimePoint now);
    // Bytes waiting for the client: its queue and what its socket still holds.
    static std::size_t waiting(const Client& client);
    static void noteTaken(Client& client);
    // Closes at once, discarding what the socket still holds.
    static void abandon(const Client& client);

    Clock clock_;
    int listener_ = -1;
    int lastError_ = 0;
    std::uint16_t port_ = 0;
    std::vector<Client> clients_;
    std::uint64_t refusedClients_ = 0;
    std::uint64_t clientsGivenWay_ = 0;
    std::uint64_t clientsFallenBehind_ = 0;
};
