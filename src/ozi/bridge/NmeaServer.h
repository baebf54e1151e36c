#pragma once
// NMEA 0183 over TCP: the bridge is the server, map and GPS programs (gpsd, OpenCPN) connect
// and read sentences. It listens on 127.0.0.1 only. All work happens inside the calls, on the
// caller's thread, without ever blocking it: the sockets are non-blocking, each client has a
// bounded queue, and a client that falls further behind than that, or has gone, is dropped.
// At most 16 clients are served at once: the next one is closed as soon as it is accepted.

#include <cstddef>
#include <cstdint>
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

    NmeaServer() = default;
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
    // Clients closed on accept because `maximumClients` were connected.
    std::uint64_t refusedClients() const { return refusedClients_; }

private:
    struct Client {
        int socket;
        std::string queue;
        // False once the client has closed its sending side; it may still read.
        bool sending = true;
    };
    void acceptWaiting();
    // False when the client is to be dropped.
    static bool service(Client& client);

    int listener_ = -1;
    int lastError_ = 0;
    std::uint16_t port_ = 0;
    std::vector<Client> clients_;
    std::uint64_t refusedClients_ = 0;
};
