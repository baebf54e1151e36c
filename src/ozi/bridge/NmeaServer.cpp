#include "NmeaServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

// An incoming checksum is replaced without being compared: "$AB*7F" loses its last three
// characters, 0x41 ^ 0x42 gives 0x03, and the result is "$AB*03" with CR LF.
std::string nmeaLine(std::string_view sentence)
{
    // Line ends go first, because the checksum test looks at the last three characters.
    while (!sentence.empty() && (sentence.back() == '\r' || sentence.back() == '\n'))
        sentence.remove_suffix(1);
    const std::size_t size = sentence.size();
    if (size >= 3 && sentence[size - 3] == '*' && isHex(sentence[size - 2]) &&
        isHex(sentence[size - 1]))
        sentence.remove_suffix(3);
    if (sentence.size() < 2 || (sentence[0] != '$' && sentence[0] != '!'))
        return {};
    unsigned char checksum = 0;
    for (std::size_t i = 1; i < sentence.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sentence[i]);
        // A line end or a second start character inside the text would make a reader see two
        // sentences. A "*" still here did not belong to a two-digit checksum at the end.
        if (c < 0x20 || c > 0x7E || c == '*' || c == '$' || c == '!')
            return {};
        checksum ^= c;
    }
    std::string line(sentence);
    line += '*';
    line += hexDigits[checksum >> 4];
    line += hexDigits[checksum & 0x0F];
    line += "\r\n";
    return line;
}

NmeaServer::NmeaServer() : NmeaServer([] { return std::chrono::steady_clock::now(); })
{ }

NmeaServer::NmeaServer(Clock clock) : clock_(std::move(clock))
{ }

NmeaServer::~NmeaServer()
{
    for (const Client& client : clients_)
        close(client.socket);
    if (listener_ >= 0)
        close(listener_);
}

bool NmeaServer::listen(std::uint16_t port)
{
    // A repeated call keeps the open socket, even if it names another port.
    if (listener_ >= 0)
        return true;
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        lastError_ = errno;
        return false;
    }
    const int yes = 1;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname overwrites `address` with the bound one, which supplies the real port when 0 was
    // asked for.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved before close, which may change errno.
        lastError_ = errno;
        close(listener);
        return false;
    }
    lastError_ = 0;
    listener_ = listener;
    port_ = ntohs(address.sin_port);
    return true;
}

void NmeaServer::acceptWaiting()
{
    for (;;) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        const TimePoint now = clock_();
        if (clients_.size() >= maximumClients) {
            const auto idlest = idlestClient(now);
            if (idlest == clients_.end()) {
                close(client);
                ++refusedClients_;
                continue;
            }
            abandon(*idlest);
            clients_.erase(idlest);
            ++clientsGivenWay_;
        }
        clients_.push_back({client, {}, true, 0, 0, now, now});
    }
}

std::vector<NmeaServer::Client>::iterator NmeaServer::idlestClient(TimePoint now)
{
    auto idlest = clients_.end();
    for (auto client = clients_.begin(); client != clients_.end(); ++client) {
        noteTaken(*client);
        if (now - client->lastTaken >= idleBeforeGivingWay &&
            (idlest == clients_.end() || client->lastTaken < idlest->lastTaken))
            idlest = client;
    }
    return idlest;
}

std::size_t NmeaServer::waiting(const Client& client)
{
    return client.queue.size() + static_cast<std::size_t>(client.handed - client.taken);
}

void NmeaServer::noteTaken(Client& client)
{
    // What the socket holds that the other side has not acknowledged; on loopback the other
    // side acknowledges as soon as the bytes are in its receive buffer.
    int held = 0;
    if (ioctl(client.socket, SIOCOUTQ, &held) != 0 || held < 0)
        return;
    const std::uint64_t taken =
        client.handed - std::min<std::uint64_t>(client.handed, static_cast<unsigned>(held));
    if (taken > client.taken) {
        client.taken = taken;
        // Bytes are taken when they are handed over or later, and a reading client takes them
        // at once: the time of the last hand-over, not the time this is noticed.
        client.lastTaken = client.lastHanded;
    }
}

void NmeaServer::abandon(const Client& client)
{
    const linger reset{1, 0};
    setsockopt(client.socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(client.socket);
}

bool NmeaServer::service(Client& client, TimePoint now)
{
    // Clients have nothing to say; reading tells whether one has gone. The end of what a client
    // sends is no sign of that: a reader may close its sending side and go on reading
    // (`nc -N`). A client that has gone entirely is found when sending to it fails.
    char discard[512];
    for (int reads = 0; client.sending && reads < 16; ++reads) {
        const ssize_t count = recv(client.socket, discard, sizeof discard, MSG_DONTWAIT);
        if (count == 0) {
            client.sending = false;
            break;
        }
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            break;
        }
    }
    while (!client.queue.empty()) {
        const ssize_t count = send(client.socket, client.queue.data(), client.queue.size(),
                                   MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        client.queue.erase(0, static_cast<std::size_t>(count));
        client.handed += static_cast<std::uint64_t>(count);
        client.lastHanded = now;
    }
    return true;
}

void NmeaServer::broadcast(std::string_view line)
{
    if (listener_ < 0)
        return;
    acceptWaiting();
    const TimePoint now = clock_();
    for (auto client = clients_.begin(); client != clients_.end();) {
        noteTaken(*client);
        const bool fallenBehind = waiting(*client) + line.size() > maximumQueue;
        bool keep = !fallenBehind;
        if (keep) {
            client->queue.append(line);
            keep = service(*client, now);
        }
        if (keep) {
            ++client;
            continue;
        }
        if (fallenBehind) {
            abandon(*client);
            ++clientsFallenBehind_;
        } else {
            close(client->socket);
        }
        client = clients_.erase(client);
    }
}
