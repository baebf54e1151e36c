/*
 * Serves one TCP client on the loopback address with numbered packets, as AGWPE frames or APRS-IS
 * lines, at a set rate or as fast as they are taken. The corpus is split into address parts and
 * information once, and each packet is then put together from its sequence number alone. A run
 * goes strictly in order: listen, print the port, accept, wait for the client's opening request,
 * send, report, linger. The client socket does not block, so the waiting is done with poll in
 * short slices that let the time limits be checked.
 */
#include "FeedEngine.h"

#include "PacketCorpus.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Uses the steady clock, so that setting the system time during a run does not bend rates or time
// limits.
double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

void appendNumber(std::string& out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits, so the conversion cannot run out of room. No NUL is
    // needed, since the end pointer bounds the append.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The header's call fields hold at most 9 characters and a NUL.
void putCall(std::string& header, std::size_t at, std::string_view call)
{
    // Replaces exactly as many bytes as it writes, so the header keeps its length. A 12-character
    // call puts in 9 and leaves the field's tenth byte NUL.
    header.replace(at, std::min<std::size_t>(call.size(), 9), call.substr(0, 9));
}

void putLittleEndian32(std::string& header, std::size_t at, std::uint32_t value)
{
    // Shifting makes the byte order independent of the host: 300 is written as 2C 01 00 00.
    for (std::size_t i = 0; i < 4; ++i)
        header[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::string clockText()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// Like Dire Wolf, nothing is sent before the client has asked for monitored frames.
bool awaitMonitoringRequest(int client, double seconds)
{
    std::string request;
    const auto askedAt = SteadyClock::now();
    while (request.size() < 36 && secondsSince(askedAt) < seconds) {
        pollfd readable{client, POLLIN, 0};
        poll(&readable, 1, 100);
        char buffer[64];
        // Asks for no more than the rest of the 36-byte header, so anything the client sends after
        // it stays in the socket. A negative count, as after a poll that timed out, just goes
        // round again until the time is up.
        const ssize_t count = recv(client, buffer, 36 - request.size(), 0);
        if (count == 0)
            return false;
        if (count > 0)
            request.append(buffer, static_cast<std::size_t>(count));
    }
    // Byte 4 holds the frame's kind, the same place where frame() writes 'U'.
    if (request.size() < 36 || request[4] != 'm') {
        std::fprintf(stderr, "engine: no monitoring request\n");
        return false;
    }
    return true;
}

bool sendAll(int client, std::string_view bytes)
{
    // A partial send drops the bytes taken and goes on with the rest. A full send buffer is
    // retried at once without a poll, which suits the short login reply this is used for.
    while (!bytes.empty()) {
        const ssize_t count = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count <= 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (count > 0)
            bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// As an APRS-IS server: the login line first, then a greeting and the login reply.
bool awaitLogin(int client, double seconds)
{
    std::string login;
    const auto askedAt = SteadyClock::now();
    while (login.find('\n') == std::string::npos && secondsSince(askedAt) < seconds &&
           login.size() < 512) {
        pollfd readable{client, POLLIN, 0};
        poll(&readable, 1, 100);
        char buffer[512];
        const ssize_t count = recv(client, buffer, sizeof buffer, 0);
        if (count == 0)
            return false;
        if (count > 0)
            login.append(buffer, static_cast<std::size_t>(count));
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (login.rfind("user ", 0) != 0 || login.find('\n') == std::string::npos) {
        std::fprintf(stderr, "engine: no login line\n");
        return false;
    }
    // The call starts after the five bytes of "user ". In "user AB1CD pass 1" the next space is at
    // 10, which gives the 5 characters "AB1CD".
    const std::size_t callEnd = login.find(' ', 5);
    const std::string call = login.substr(5, callEnd - 5);
    return sendAll(client,
                   "# vistrel-feed 1.0\r\n# logresp " + call + " unverified, server FEED\r\n");
}

}  // namespace

FeedCorpus::FeedCorpus(std::size_t stations, std::size_t corpusSize, std::size_t sourceLength)
{
    // At least one line is asked for per station, even when the corpus size given is smaller.
    std::vector<std::string> lines = makePacketCorpus(std::max(corpusSize, stations), stations);
    parts_.reserve(lines.size());
    std::size_t nextStation = 0;
    for (std::string& line : lines) {
        const std::size_t greater = line.find('>');
        // The first colon after '>' ends the address part, so later colons stay in the information
        // field.
        const std::size_t colon = line.find(':', greater == std::string::npos ? 0 : greater);
        // A line without an address part is no frame an engine could send.
        if (greater == std::string::npos || colon == std::string::npos || greater == 0)
            continue;
        Parts parts;
        // The station number advances only on lines that are kept, so skipped lines leave no gap
        // in the numbering. Once all stations are used, lines keep their own source.
        parts.source =
            nextStation < stations ? corpusCallsign(nextStation++) : line.substr(0, greater);
        // Only ever lengthens: with the default length of 0 nothing is padded, and a longer source
        // is not cut.
        if (parts.source.size() < sourceLength)
            parts.source.append(sourceLength - parts.source.size(), 'X');
        const std::string path = line.substr(greater + 1, colon - greater - 1);
        const std::size_t comma = path.find(',');
        // For "A>B,C,D:text" the path is "B,C,D", the destination "B" and the via part "C,D".
        // Without a comma the whole path is the destination.
        parts.destination = path.substr(0, comma);
        if (comma != std::string::npos)
            parts.via = path.substr(comma + 1);
        parts.information = line.substr(colon + 1);
        parts_.push_back(std::move(parts));
    }
}

std::string FeedCorpus::line(std::uint64_t sequence) const
{
    // With 20,000 parts, sequence 20,003 uses part 3 again but carries its own number. The corpus
    // must not be empty, or this divides by zero.
    const Parts& p = parts_[sequence % parts_.size()];
    std::string text = p.source + '>' + p.destination;
    if (!p.via.empty())
        text += ',' + p.via;
    text += ':';
    text += p.information;
    text += " #";
    appendNumber(text, sequence);
    return text;
}

bool FeedCorpus::sequenceOf(std::string_view line, std::uint64_t& sequence)
{
    // Takes the last mark, because the packet's own text may hold " #" too: "a #1 #123" gives 123.
    const std::size_t mark = line.rfind(" #");
    if (mark == std::string_view::npos)
        return false;
    const char* begin = line.data() + mark + 2;
    const char* end = line.data() + line.size();
    const auto result = std::from_chars(begin, end, sequence);
    // The digits must reach the end of the line. For " #12x" the result is false although
    // `sequence` has already been set to 12, so callers must look at the return value first.
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

std::string FeedCorpus::frame(std::uint64_t sequence, std::string_view clock) const
{
    const Parts& p = parts_[sequence % parts_.size()];
    std::string information = p.information;
    information += " #";
    appendNumber(information, sequence);

    std::string text = " 1:Fm ";
    text += p.source;
    text += " To ";
    text += p.destination;
    if (!p.via.empty()) {
        text += " Via ";
        text += p.via;
    }
    text += " <UI pid=F0 Len=";
    // The length counts the sequence mark as well, which is why the information field is finished
    // before this text.
    appendNumber(text, information.size());
    text += " PF=0 >[";
    text += clock;
    text += "]\r";
    text += information;
    text += '\r';
    // Added as a single character so that the NUL counts in text.size(), and so in the length the
    // header states. A "\0" literal would append nothing.
    text += '\0';

    // Starts as 36 zero bytes, so every field not set below stays zero and short calls are
    // NUL-terminated.
    std::string frame(36, '\0');
    frame[4] = 'U';
    putCall(frame, 8, p.source);
    putCall(frame, 18, p.destination);
    putLittleEndian32(frame, 28, static_cast<std::uint32_t>(text.size()));
    frame += text;
    return frame;
}

int runFeedEngine(const FeedEngineOptions& options)
{
    // Without either limit the send loop would end only when the client leaves.
    if (options.frames == 0 && options.durationSeconds <= 0) {
        std::fprintf(stderr, "engine: give a frame count or a duration\n");
        return 2;
    }
    const FeedCorpus corpus(options.stations, options.corpusSize, options.sourceLength);
    // line() and frame() take the sequence modulo the corpus size, so an empty corpus must stop
    // here.
    if (corpus.size() == 0)
        return 2;

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The chain stops at the first call that fails, so perror reports that call's error.
    // getsockname comes last to replace a requested port 0 with the one the system chose.
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("engine: listen");
        return 2;
    }
    std::printf("port %u\n", static_cast<unsigned>(ntohs(address.sin_port)));
    // Flushed at once because output to a pipe is buffered, and whoever starts the engine needs
    // the port before connecting.
    std::fflush(stdout);

    pollfd waiting{listener, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(options.acceptSeconds * 1000)) != 1) {
        std::fprintf(stderr, "engine: no client came\n");
        return 3;
    }
    const int client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // One client is all a run serves, so further connection attempts are refused from here on.
    close(listener);
    if (client < 0)
        return 3;

    if (!(options.aprsIs ? awaitLogin(client, options.acceptSeconds)
                         : awaitMonitoringRequest(client, options.acceptSeconds)))
        return 3;

    const std::uint64_t limit = options.frames == 0 ? UINT64_MAX : options.frames;
    constexpr std::size_t pendingTarget = 256 * 1024;
    const auto start = SteadyClock::now();
    std::string pending;
    std::size_t pendingOffset = 0;
    std::uint64_t built = 0;
    std::uint64_t completed = 0;         // frames whose last byte the kernel has taken
    std::vector<std::size_t> frameEnds;  // offsets in `pending` where built frames end
    std::size_t nextEnd = 0;
    std::string clock = clockText();
    std::time_t clockSecond = std::time(nullptr);
    bool clientGone = false;

    for (;;) {
        const double elapsed = secondsSince(start);
        const bool timeUp = options.durationSeconds > 0 && elapsed >= options.durationSeconds;
        std::uint64_t due = limit;
        // The number of frames that should exist by now, counted from the start, so a late round
        // catches up. At 100 a second after 0.255 s it is 26; the added 1 makes the first frame
        // due immediately.
        if (options.rate > 0)
            due = std::min<std::uint64_t>(limit,
                                          static_cast<std::uint64_t>(options.rate * elapsed) + 1);
        // When time is up no new frame is made, but those already built are still sent to their
        // end.
        if (timeUp)
            due = built;

        if (std::time(nullptr) != clockSecond) {
            clockSecond = std::time(nullptr);
            clock = clockText();
        }
        // New frames are made only once the kernel has taken all made before; its send
        // buffer still holds plenty for the receiver meanwhile.
        if (pendingOffset == pending.size()) {
            pending.clear();
            pendingOffset = 0;
            frameEnds.clear();
            nextEnd = 0;
        }
        // More is added only while no byte of the batch has gone out. The target is checked before
        // each frame, so the last one may pass it.
        while (built < due && pendingOffset == 0 && pending.size() < pendingTarget) {
            pending += options.aprsIs ? corpus.aprsIsLine(built) : corpus.frame(built, clock);
            ++built;
            frameEnds.push_back(pending.size());
        }

        // Sends until the kernel takes no more. A frame may be cut anywhere, since the offset
        // remembers where to go on.
        while (pendingOffset < pending.size()) {
            const ssize_t count = send(client, pending.data() + pendingOffset,
                                       pending.size() - pendingOffset, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    clientGone = true;
                break;
            }
            pendingOffset += static_cast<std::size_t>(count);
        }
        // The ends ascend, so the index only moves forward. With ends at 100, 200 and 300 and 250
        // bytes taken, two frames count as completed and the third waits.
        while (nextEnd < frameEnds.size() && frameEnds[nextEnd] <= pendingOffset) {
            ++nextEnd;
            ++completed;
        }
        // Unless the client has gone, the loop ends only with nothing pending, so the last frame
        // is never left half sent.
        if (clientGone ||
            (built >= due && (timeUp || built >= limit) && pendingOffset == pending.size()))
            break;

        // A full send buffer waits for room; an empty one waits only for the next frame due.
        int waitMs = 1000;
        // At 100 frames a second the wait is 10 ms; at 5,000 it would round to 0 and is raised to
        // 1, and several frames fall due per round. Rates below 1 still wake every second.
        if (pendingOffset == pending.size())
            waitMs = built < due
                         ? 0
                         : std::max(1, static_cast<int>(1000.0 / std::max(options.rate, 1.0)));
        // Room to send is asked about only while bytes are pending. An idle socket is nearly
        // always writable, so asking then would make poll return at once and the loop spin.
        pollfd events{
            client, static_cast<short>(POLLIN | (pendingOffset < pending.size() ? POLLOUT : 0)), 0};
        if (poll(&events, 1, waitMs) > 0) {
            if (events.revents & (POLLERR | POLLHUP))
                clientGone = true;
            if (events.revents & POLLIN) {
                char discard[256];
                // What the client sends now is thrown away; reading it serves to notice a result
                // of 0, which means the client has closed.
                if (recv(client, discard, sizeof discard, MSG_DONTWAIT) == 0)
                    clientGone = true;
            }
            if (clientGone)
                break;
        }
    }
    std::printf("sent %llu %.3f%s\n", static_cast<unsigned long long>(completed),
                secondsSince(start), clientGone ? " client-gone" : "");
    std::fflush(stdout);

    // The receiver counts what arrived, then closes; the engine ends after a bound either way.
    const auto lingerStart = SteadyClock::now();
    // Skipped when the client has already gone; otherwise it ends on the client's close, a socket
    // error or the time limit.
    while (!clientGone && secondsSince(lingerStart) < options.lingerSeconds) {
        pollfd events{client, POLLIN, 0};
        if (poll(&events, 1, 200) > 0) {
            char discard[256];
            const ssize_t count = recv(client, discard, sizeof discard, MSG_DONTWAIT);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
                clientGone = true;
        }
    }
    close(client);
    return 0;
}
