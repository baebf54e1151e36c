#pragma once
// A stand-in AGWPE engine for the feed harness: a TCP server on 127.0.0.1 that waits for one
// client's "m" request and then sends monitored "U" frames in Dire Wolf 1.6's form (header
// text, CR, information field, CR, NUL) made from the packet corpus. Every frame carries its
// sequence number at the end of its information field (" #123"), so the receiver can count
// lost and repeated frames. Plain POSIX, no Qt: it runs as its own process.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lines sent, in order: the corpus repeated, each line with its sequence number. The
// first `stations` lines come from stations 0, 1, 2, ... so that one pass through the corpus
// holds every station; after one pass the receiver's table no longer grows.
class FeedCorpus {
public:
    // `sourceLength`, when longer than a callsign, pads every source callsign with "X" to that
    // many bytes: names no station may have, for the memory of a stream of them.
    FeedCorpus(std::size_t stations, std::size_t corpusSize, std::size_t sourceLength = 0);

    // The line with sequence number `sequence` as the receiver should see it.
    std::string line(std::uint64_t sequence) const;
    // The sequence number at the end of a received line; false when there is none.
    static bool sequenceOf(std::string_view line, std::uint64_t& sequence);

    // The AGWPE frame carrying line `sequence`; `clock` is the [hh:mm:ss] text.
    std::string frame(std::uint64_t sequence, std::string_view clock) const;
    // The same line as an APRS-IS server sends it: the line, CR LF.
    std::string aprsIsLine(std::uint64_t sequence) const { return line(sequence) + "\r\n"; }

    std::size_t size() const { return parts_.size(); }

private:
    struct Parts {
        std::string source;
        std::string destination;
        std::string via;  // digipeaters after the destination, comma-separated; may be empty
        std::string information;
    };
    std::vector<Parts> parts_;
};

struct FeedEngineOptions {
    std::uint64_t frames = 0;    // 0: no limit but the duration
    double rate = 0;             // frames per second; 0: as fast as the client takes them
    double durationSeconds = 0;  // 0: no limit but the frame count
    std::size_t stations = 5000;
    std::size_t corpusSize = 20000;
    std::size_t sourceLength = 0;  // see FeedCorpus
    std::uint16_t port = 0;        // 0: a port the system chooses, printed as "port N"
    double acceptSeconds = 20;     // how long to wait for the client
    double lingerSeconds = 60;     // after the last frame, how long to wait for the client to close
    // An APRS-IS server instead: waits for the login line, answers with a greeting and a login
    // reply, then sends packet lines.
    bool aprsIs = false;
};

// Runs the engine; prints "port N" once listening and "sent N SECONDS" after the last frame
// has been handed to the kernel. Returns the process exit status.
int runFeedEngine(const FeedEngineOptions& options);
