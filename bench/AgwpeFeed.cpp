// The feed harness: the real main window (offscreen) connected through its real AGWPE socket
// to a stand-in engine in a child process (this program started with --engine), which sends
// monitored frames as fast as the window takes them or at a fixed rate. It reports the lines
// per second handed to Processline, lost, repeated and garbled frames, the event loop's
// longest stall (over the whole run, and once lines arrived) and resident memory over time, and
// the heap and the longest stall from the moment the table stopped growing to the end. Run by
// hand; no test depends on its figures.
//
//   vistrel_feed [--frames N] [--rate FRAMES_PER_S] [--duration S] [--stations N]
//                [--corpus N] [--report-every S] [--bridge LIBRARY] [--map]
//                [--link agwpe|aprs-is] [--malloc-info FILE] [--restore N]
//                [--source-length BYTES]
//
// --restore N starts the window with a stations file of N stations (heard in the last hours)
// and reports when their restore finished and the longest stall until then.
// --source-length BYTES pads every source callsign to that length (a stream of names no
// station may have: the table and memory should stay as they are).
// --map opens the live map window (offline, no tiles) before the feed starts.
// With --link aprs-is the child is an APRS-IS server instead and the window's APRS-IS link
// logs in to it.

#include "FeedEngine.h"

#include "app/main/HeapSettings.h"
#include "app/main/frmMain.h"
#include "app/stations/StationsOverTime.h"
#include "base/AtomicFile.h"
#include "base/Clock.h"
#include "base/NumberText.h"
#include "intake/StationTable.h"
#include "platform/RadioLink.h"
#include "stations/StationsFile.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// One program plays two roles: with an engine flag, main hands over to runFeedEngine, otherwise it
// starts itself again as the child, reads the port from the child's first output line and builds a
// FeedRun around the window. FeedRun::start() takes the baselines and switches the link on, and
// from then on the Qt event loop drives the run. Received lines go to count(), a 10 ms timer to
// onTick() and a one-second timer to sample(), all sharing plain counters on the main thread.
// onTick() decides when the run is over, and finish() then reports, waits for the child and leaves
// the event loop. The waypoint check must come last, because it destroys the window.
struct Arguments {
    FeedEngineOptions engine;
    bool engineMode = false;
    double reportEverySeconds = 10;
    std::string bridgeLibrary;
    bool map = false;
    bool aprsIs = false;         // through the APRS-IS link instead of AGWPE
    std::string mallocInfoFile;  // the C library's per-arena statistics at each report
    std::size_t restore = 0;     // stations in the stations file at start
};

bool parseArguments(int argc, char* argv[], Arguments& arguments)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--engine") {
            arguments.engineMode = true;
            continue;
        }
        if (name == "--map") {
            arguments.map = true;
            continue;
        }
        if (name == "--aprs-is-engine") {
            arguments.engineMode = true;
            arguments.engine.aprsIs = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (name == "--frames")
            arguments.engine.frames = std::strtoull(value, nullptr, 10);
        else if (name == "--rate")
            arguments.engine.rate = std::atof(value);
        else if (name == "--duration")
            arguments.engine.durationSeconds = std::atof(value);
        else if (name == "--stations")
            arguments.engine.stations = std::strtoull(value, nullptr, 10);
        else if (name == "--corpus")
            arguments.engine.corpusSize = std::strtoull(value, nullptr, 10);
        else if (name == "--source-length")
            arguments.engine.sourceLength = std::strtoull(value, nullptr, 10);
        else if (name == "--port")
            arguments.engine.port = static_cast<std::uint16_t>(std::atoi(value));
        else if (name == "--report-every")
            arguments.reportEverySeconds = std::atof(value);
        else if (name == "--malloc-info")
            arguments.mallocInfoFile = value;
        else if (name == "--restore")
            arguments.restore = std::strtoull(value, nullptr, 10);
        else if (name == "--bridge")
            arguments.bridgeLibrary = value;
        else if (name == "--link" &&
                 (std::string(value) == "agwpe" || std::string(value) == "aprs-is"))
            arguments.aprsIs = std::string(value) == "aprs-is";
        else
            return false;
    }
    if (arguments.engine.frames == 0 && arguments.engine.durationSeconds <= 0)
        arguments.engine.frames = 100000;
    return arguments.engine.stations > 0;
}

// The kernel gives the value in kB after the label and some blanks, which atol skips: "VmRSS:
// 51200 kB" gives 51200. The result is -1 when the file cannot be read or has no such line.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// A counter of /proc/self/io: "write_bytes" (sent toward the disk), "wchar" (all write calls).
long long ioCounter(const std::string& key)
{
    std::ifstream io("/proc/self/io");
    std::string line;
    // The key must stand at the start of the line, so "write_bytes" does not match the line
    // "cancelled_write_bytes:". The counters run from the start of the process, which is why
    // callers subtract a value taken earlier.
    while (std::getline(io, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::atoll(line.c_str() + key.size() + 1);
    return -1;
}

// Processor time of the calling thread.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The C library's heap, all arenas: what the program holds in live allocations, and what the
// allocator holds from the system for them (the difference is free space it keeps).
struct HeapUse {
    long inUseKilobytes = 0;
    long heldKilobytes = 0;
};

HeapUse heapUse()
{
    // uordblks and arena leave out blocks mapped on their own, which hblkhd counts. Adding it to
    // both sides makes the difference exactly the free space inside the arenas.
    const struct mallinfo2 info = mallinfo2();
    return {static_cast<long>((info.uordblks + info.hblkhd) / 1024),
            static_cast<long>((info.arena + info.hblkhd) / 1024)};
}

// Points are counted by vector size but bytes by capacity, so kilobytes can grow in steps while
// points grow evenly.
struct Trails {
    std::size_t points = 0;
    long kilobytes = 0;
};

// One snapshot of the run. All are kept until the end, because report() can only pick those of the
// full table once the final row count is known.
struct Sample {
    double seconds;
    long rssKilobytes;
    HeapUse heap;
    Trails trails;
    int rows;
    std::uint64_t lines;
};

// The moment the table stopped growing: the first at which the row count has stayed within
// 1 % of its running maximum for 30 s. Once found it stays found, so the rows of killed objects
// that come and go after it do not start the steady state over again.
class TableSettling {
public:
    static constexpr qint64 spanNs = 30'000'000'000LL;

    // Told the row count at every tick; true from the moment the table settled on.
    bool observe(qint64 nowNs, int rows)
    {
        if (settledAtNs_ >= 0)
            return true;
        if (firstNs_ < 0)
            firstNs_ = nowNs;
        maximum_ = std::max(maximum_, rows);
        // The smallest count of the last span, kept as a rising run of counts.
        while (!lows_.empty() && lows_.back().rows >= rows)
            lows_.pop_back();
        lows_.push_back({nowNs, rows});
        while (lows_.front().atNs < nowNs - spanNs)
            lows_.pop_front();
        if (maximum_ > 0 && nowNs - firstNs_ >= spanNs &&
            std::int64_t(lows_.front().rows) * 100 >= std::int64_t(maximum_) * 99)
            settledAtNs_ = nowNs;
        return settledAtNs_ >= 0;
    }
    bool settled() const { return settledAtNs_ >= 0; }
    qint64 settledAtNs() const { return settledAtNs_; }

private:
    struct Count {
        qint64 atNs;
        int rows;
    };
    std::deque<Count> lows_;
    qint64 firstNs_ = -1;
    qint64 settledAtNs_ = -1;
    int maximum_ = 0;
};

// Counts what the window's AGWPE socket hands to Processline and watches the event loop.
class FeedRun {
public:
    FeedRun(const Arguments& arguments, QProcess& engine, quint16 port)
        : arguments_(arguments),
          engine_(engine),
          corpus_(arguments.engine.stations, arguments.engine.corpusSize,
                  arguments.engine.sourceLength)
    {
        frmMainOptions options;
        options.agwpePort = port;
        options.settingsFile = settingsFolder_.filePath(QStringLiteral("Harlune.conf"));
        options.oziLibrary = arguments.bridgeLibrary.empty()
                                 ? std::string("/nonexistent/liboziapi.so")
                                 : arguments.bridgeLibrary;
        if (arguments.map)
            QSettings(options.settingsFile, QSettings::IniFormat)
                .setValue(QStringLiteral("map/online"), QStringLiteral("0"));
        // Without --restore nothing is kept, as in the runs before the stations file existed.
        options.stationsFile = QString();
        if (arguments.restore > 0)
            options.stationsFile = writeStationsFile(arguments.restore);
        window_ = std::make_unique<frmMain>(options);
        restoring_ = arguments.restore > 0;
        QObject::connect(&window_->stations().keeper(), &StationKeeper::restoreFinished,
                         window_.get(), [this] {
                             restoring_ = false;
                             restoreSeconds_ = double(clock_.nsecsElapsed()) / 1e9;
                         });
        if (arguments.aprsIs) {
            NetworkSettings& network = window_->networkSettings();
            network.setAprsIsHost("127.0.0.1");
            network.setAprsIsPort(port);
            network.setAprsIsCallsign("N0CALL-10");
        }
        window_->show();
        if (arguments.map)
            window_->menuItem(QStringLiteral("mnuViewMap"))->trigger();
        // Connected after the window's own handler, so a line is counted after Processline took it.
        QObject::connect(window_->radioLink(linkItem()), &RadioLink::lineReceived, window_.get(),
                         [this](const std::string& line) { count(line); });
        QObject::connect(&engine_, &QProcess::readyReadStandardOutput, window_.get(),
                         [this] { readEngine(); });
        QObject::connect(&engine_, &QProcess::finished, window_.get(),
                         [this] { engineEnded_ = true; });

        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, [this] { onTick(); });
        sampler_.setInterval(1000);
        QObject::connect(&sampler_, &QTimer::timeout, [this] { sample(); });
    }

    // The baselines are read after the window is shown but before the link is switched on, so its
    // own start is not charged to the feed. The clock must run before the timers and sample() use
    // it. The closing sample() is the one at time zero and prints the first report line.
    void start()
    {
        startRss_ = residentKilobytes();
        startDiskBytes_ = ioCounter("write_bytes");
        startWrittenBytes_ = ioCounter("wchar");
        clock_.start();
        lastTickNs_ = clock_.nsecsElapsed();
        lastTickCpuMs_ = threadCpuMs();
        tick_.start();
        sampler_.start();
        window_->menuItem(linkItem())->trigger();
        sample();
    }

private:
    // A stations file of `count` stations heard over the last hours, one a second.
    QString writeStationsFile(std::size_t count)
    {
        const double nowUtc = SystemClock().nowUtc();
        std::vector<KeptStation> stations;
        for (std::size_t i = 0; i < count; ++i) {
            // Station 6123 has minutes 123 and becomes R006123 at 3001.23N/07103.50W: 123 / 100
            // gives latitude minute 1, 6123 % 100 the hundredths 23, 6123 / 6000 adds one degree
            // to longitude 70, and 123 % 60 gives minute 3. Within a block of 6000 the latitudes
            // differ, and the next block moves one degree of longitude, so no two stations share a
            // position.
            const std::size_t minutes = i % 6000;
            char line[96];
            std::snprintf(
                line, sizeof line, "R%06zu>APRS,WIDE1-1:!%02zu%02zu.%02zuN/%03zu%02zu.50W-kept", i,
                30 + minutes / 600 % 30, minutes / 100 % 60, i % 100, 70 + i / 6000, minutes % 60);
            // Times are in days, hence the division by 86400. Station i was heard count - i
            // seconds ago, so the file runs from oldest to newest and the last entry is one second
            // old.
            stations.push_back(
                {line, "AGWPE", numberText(nowUtc - double(count - i) / 86400), false, false});
        }
        const QString path = settingsFolder_.filePath(QStringLiteral("stations.txt"));
        std::string error;
        // A failed write is only reported; the path is returned all the same and the run
        // continues.
        if (!writeFileAtomically(path.toStdString(), stationsFileText(stations), error))
            std::fprintf(stderr, "the stations file could not be written: %s\n", error.c_str());
        return path;
    }

    // The same name finds the menu item that switches the link and the link whose lines are
    // counted, so both follow --link together.
    QString linkItem() const
    {
        return arguments_.aprsIs ? QStringLiteral("mnuAprsIs") : QStringLiteral("mnuServerAGWPE");
    }

    // Each line carries its sequence number, and the whole text is compared with the corpus line
    // of that number. A garbled line still counts in lines_ but is not marked as seen, so its
    // frame also appears as lost unless an intact copy arrives.
    void count(const std::string& line)
    {
        const qint64 now = clock_.nsecsElapsed();
        if (lines_ == 0)
            firstLineNs_ = now;
        lastLineNs_ = now;
        ++lines_;
        std::uint64_t sequence = 0;
        if (!FeedCorpus::sequenceOf(line, sequence) || line != corpus_.line(sequence)) {
            ++garbled_;
            return;
        }
        // The size at least doubles, so a steady feed rarely reallocates: with 8 entries, sequence
        // 8 grows it to 16, while a jump to sequence 100 grows it to 101.
        if (sequence >= seen_.size())
            seen_.resize(std::max<std::size_t>(sequence + 1, seen_.size() * 2), false);
        if (seen_[sequence])
            ++repeated_;
        else
            seen_[sequence] = true;
        // Only a number below the highest so far counts. A late repeat is thus both repeated and
        // out of order, while a repeat of the highest itself is only repeated.
        if (sequence < highest_)
            ++outOfOrder_;
        highest_ = std::max(highest_, sequence);
    }

    void readEngine()
    {
        // An unfinished line stays in the process buffer until a later signal brings the rest.
        while (engine_.canReadLine()) {
            const QByteArray line = engine_.readLine().trimmed();
            unsigned long long sent = 0;
            double seconds = 0;
            // %lf needs a decimal point in the C locale, which main sets. Other output of the
            // child is ignored.
            if (std::sscanf(line.constData(), "sent %llu %lf", &sent, &seconds) == 2) {
                sent_ = sent;
                engineSeconds_ = seconds;
                // A separate flag is needed because a total of 0 is also a valid report.
                sentKnown_ = true;
            }
        }
    }

    void onTick()
    {
        const qint64 now = clock_.nsecsElapsed();
        const double gapMs = double(now - lastTickNs_) / 1e6;
        // On a shared machine a gap may be time the main thread waited for a processor: the
        // thread's own processor time tells its work apart.
        const double cpuMs = threadCpuMs();
        const double busyMs = cpuMs - lastTickCpuMs_;
        lastTickCpuMs_ = cpuMs;
        // The first gaps also hold the windows' first paints; these tell the feed apart.
        if (lines_ > 0 && lastTickNs_ >= firstLineNs_)
            longestFeedStallMs_ = std::max(longestFeedStallMs_, gapMs);
        lastTickNs_ = now;
        if (gapMs > longestStallMs_) {
            longestStallBusyMs_ = busyMs;
            longestStallAtNs_ = now;
        }
        longestStallMs_ = std::max(longestStallMs_, gapMs);
        // The first gap holds the window's first paint, not the restore.
        if (restoring_ && ticks_++ > 0)
            longestRestoreStallMs_ = std::max(longestRestoreStallMs_, gapMs);
        if (busyMs > longestBusyMs_) {
            longestBusyMs_ = busyMs;
            longestBusyAtNs_ = now;
        }
        if (gapMs > 50)
            ++stallsOver50Ms_;
        // The stalls since the table stopped growing, to the end of the run: those of the
        // steady state the run is about.
        const bool wasSettled = settling_.settled();
        if (settling_.observe(now, window_->pipeline().table().rowCount()) && wasSettled) {
            plateauStallMs_ = std::max(plateauStallMs_, gapMs);
            plateauStallsOver50Ms_ += gapMs > 50 ? 1 : 0;
        }
        const bool allArrived = sentKnown_ && lines_ >= sent_;
        const bool quiet = lines_ == lastCount_ ? now - lastProgressNs_ > 10'000'000'000LL : false;
        if (lines_ != lastCount_) {
            lastCount_ = lines_;
            lastProgressNs_ = now;
        }
        if (!restoring_ && (allArrived || (sentKnown_ && quiet) || (engineEnded_ && !sentKnown_)))
            finish();
    }

    // The map keeps a trail of up to MapStations::trailPoints() points (and trailDays()) for
    // each station that moved; trails fill up over the trail time by design, so they are
    // counted apart: their points and the bytes their vectors hold.
    Trails trails() const
    {
        const MapStations& stations = window_->pipeline().mapStations();
        return {stations.trailPointCount(), long(stations.trailBytes() / 1024)};
    }

    void sample()
    {
        const double seconds = double(clock_.nsecsElapsed()) / 1e9;
        samples_.push_back({seconds, residentKilobytes(), heapUse(), trails(),
                            window_->pipeline().table().rowCount(), lines_});
        // The small tolerance accepts a timer that fires slightly early. The due time starts at 0
        // and moves on by one interval per report, so after a 35 s stall with a 10 s interval the
        // following samples each print until it has caught up.
        if (seconds + 1e-3 >= nextReportSeconds_) {
            const Sample& s = samples_.back();
            // The rate covers the time since the previous report, not the whole run. The first
            // sample has nothing before it and shows 0.
            const double rate = samples_.size() > 1 ? double(s.lines - reportedLines_) /
                                                          std::max(1e-3, seconds - reportedSeconds_)
                                                    : 0;
            std::printf("t=%.0fs lines=%llu rate=%.0f/s rows=%d rss=%ld kB heap=%ld kB "
                        "heap_held=%ld kB trails=%zu points, %ld kB longest_stall=%.1f ms\n",
                        seconds, static_cast<unsigned long long>(s.lines), rate, s.rows,
                        s.rssKilobytes, s.heap.inUseKilobytes, s.heap.heldKilobytes,
                        s.trails.points, s.trails.kilobytes, longestStallMs_);
            std::fflush(stdout);
            if (!arguments_.mallocInfoFile.empty())
                if (FILE* file = std::fopen(arguments_.mallocInfoFile.c_str(), "a")) {
                    std::fprintf(file, "<!-- t=%.0f s -->\n", seconds);
                    malloc_info(0, file);
                    std::fclose(file);
                }
            reportedLines_ = s.lines;
            reportedSeconds_ = seconds;
            nextReportSeconds_ += arguments_.reportEverySeconds;
        }
    }

    // The last sample is taken while the link is still on, so it shows the state under load. The
    // link item is a toggle, which is why the same trigger that started the feed ends it.
    void finish()
    {
        if (finished_)
            return;
        finished_ = true;
        tick_.stop();
        sample();
        sampler_.stop();
        // Switching the link off closes the connection; the engine then ends by itself.
        window_->menuItem(linkItem())->trigger();
        report();
        // Waiting blocks the event loop, so it is put off to the next pass, after the current tick
        // handler has returned. A child still running after 5 s gets SIGTERM and another 5 s.
        QTimer::singleShot(0, [this] {
            if (!engine_.waitForFinished(5000) && engine_.processId() > 0) {
                ::kill(static_cast<pid_t>(engine_.processId()), SIGTERM);
                engine_.waitForFinished(5000);
            }
            QCoreApplication::exit(exitStatus_);
        });
    }

    void report()
    {
        std::uint64_t received = 0;
        for (std::uint64_t i = 0; i < sent_ && i < seen_.size(); ++i)
            received += seen_[i] ? 1 : 0;
        const std::uint64_t lost = sent_ - received;
        const double seconds = double(lastLineNs_ - firstLineNs_) / 1e9;
        const int finalRows = window_->pipeline().table().rowCount();
        const double settledSeconds = double(settling_.settledAtNs()) / 1e9;
        std::vector<Sample> plateau;
        if (settling_.settled())
            for (const Sample& s : samples_)
                if (s.seconds >= settledSeconds)
                    plateau.push_back(s);
        std::printf(
            "frames sent %llu (engine %.1f s), lines to Processline %llu in %.1f s: %.0f lines/s\n",
            static_cast<unsigned long long>(sent_), engineSeconds_,
            static_cast<unsigned long long>(lines_), seconds,
            seconds > 0 ? double(lines_) / seconds : 0.0);
        std::printf("lost %llu, repeated %llu, garbled %llu, out of order %llu\n",
                    static_cast<unsigned long long>(lost),
                    static_cast<unsigned long long>(repeated_),
                    static_cast<unsigned long long>(garbled_),
                    static_cast<unsigned long long>(outOfOrder_));
        std::printf("longest stall %.1f ms, stalls over 50 ms %llu\n", longestStallMs_,
                    static_cast<unsigned long long>(stallsOver50Ms_));
        std::printf(
            "longest stall once lines arrived %.1f ms; the main thread ran %.1f ms of the "
            "longest stall (at %.1f s), and at most %.1f ms between two ticks (at %.1f s)\n",
            longestFeedStallMs_, longestStallBusyMs_, double(longestStallAtNs_) / 1e9,
            longestBusyMs_, double(longestBusyAtNs_) / 1e9);
        std::printf("station rows %d; RSS before connecting %ld kB\n", finalRows, startRss_);
        if (arguments_.restore > 0)
            std::printf("restore of %zu stations: %zu restored, finished at %.2f s, longest stall "
                        "until then %.1f ms\n",
                        arguments_.restore, window_->stations().keeper().restored(),
                        restoreSeconds_, longestRestoreStallMs_);
        const double runSeconds = double(clock_.nsecsElapsed()) / 1e9;
        const long long diskBytes = ioCounter("write_bytes") - startDiskBytes_;
        const long long writtenBytes = ioCounter("wchar") - startWrittenBytes_;
        std::printf("written toward the disk %lld bytes in %.1f s (%.0f bytes/s); all write calls "
                    "%lld bytes (%.0f bytes/s)\n",
                    diskBytes, runSeconds, double(diskBytes) / runSeconds, writtenBytes,
                    double(writtenBytes) / runSeconds);
        if (settling_.settled())
            std::printf("the table stopped growing at %.1f s (%d rows then, %d at the end): "
                        "the steady state ran %.1f s\n",
                        settledSeconds, plateau.empty() ? 0 : plateau.front().rows, finalRows,
                        plateau.empty() ? 0.0 : plateau.back().seconds - settledSeconds);
        if (!plateau.empty()) {
            const Sample& first = plateau.front();
            const Sample& middle = plateau[plateau.size() / 2];
            const Sample& last = plateau.back();
            long lowest = first.rssKilobytes, highest = first.rssKilobytes;
            long lowestHeap = first.heap.inUseKilobytes, highestHeap = first.heap.inUseKilobytes;
            for (const Sample& s : plateau) {
                lowest = std::min(lowest, s.rssKilobytes);
                highest = std::max(highest, s.rssKilobytes);
                lowestHeap = std::min(lowestHeap, s.heap.inUseKilobytes);
                highestHeap = std::max(highestHeap, s.heap.inUseKilobytes);
            }
            std::printf("RSS once the table stopped growing (%zu samples): start %ld kB at %.0f s, "
                        "middle %ld kB at "
                        "%.0f s, end %ld kB at %.0f s; range %ld..%ld kB\n",
                        plateau.size(), first.rssKilobytes, first.seconds, middle.rssKilobytes,
                        middle.seconds, last.rssKilobytes, last.seconds, lowest, highest);
            std::printf("once the table stopped growing: heap in use %ld kB at the start, %ld kB "
                        "at the end (%+ld kB); longest stall %.1f ms, stalls over 50 ms %llu\n",
                        first.heap.inUseKilobytes, last.heap.inUseKilobytes,
                        last.heap.inUseKilobytes - first.heap.inUseKilobytes, plateauStallMs_,
                        static_cast<unsigned long long>(plateauStallsOver50Ms_));
            std::printf(
                "heap in use over the same samples: start %ld kB, middle %ld kB, end %ld kB; "
                "range %ld..%ld kB; held from the system at the end %ld kB; map trails "
                "%zu -> %zu points, %ld -> %ld kB\n",
                first.heap.inUseKilobytes, middle.heap.inUseKilobytes, last.heap.inUseKilobytes,
                lowestHeap, highestHeap, last.heap.heldKilobytes, first.trails.points,
                last.trails.points, first.trails.kilobytes, last.trails.kilobytes);
        }
        std::fflush(stdout);
        exitStatus_ = (lost == 0 && repeated_ == 0 && garbled_ == 0 && sentKnown_) ? 0 : 1;
    }

public:
    // After the run: unloads the bridge with the window (it then writes what is pending) and
    // checks that its file holds every station of the table, each of which has a position.
    bool checkPublishedWaypoints(const QString& gpxPath)
    {
        // The names are copied first because the table belongs to the window, which is destroyed
        // below. Table rows count from 1.
        std::set<std::string> stations;
        const StationTable& table = window_->pipeline().table();
        for (int row = 1; row <= table.rowCount(); ++row)
            stations.insert(table.cell(row, StationColumn::Name));
        window_.reset();
        std::ifstream in(gpxPath.toStdString(), std::ios::binary);
        const std::string document((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        std::set<std::string> published;
        std::size_t waypoints = 0;
        for (auto at = document.find("<name>"); at != std::string::npos;
             at = document.find("<name>", at + 1)) {
            // The text begins 6 characters after the tag's position, the length of "<name>", and
            // ends at the next closing tag.
            published.insert(document.substr(at + 6, document.find("</name>", at) - at - 6));
            ++waypoints;
        }
        std::size_t missing = 0;
        for (const std::string& name : stations)
            missing += published.count(name) == 0 ? 1 : 0;
        std::printf("GPX file at the end: %zu waypoints, %zu bytes; %zu of %zu stations missing\n",
                    waypoints, document.size(), missing, stations.size());
        std::fflush(stdout);
        // Comparing the count of waypoints with that of distinct names also fails a file in which
        // a station appears twice or a strange one was left over. A file that cannot be read gives
        // no waypoints.
        return missing == 0 && waypoints == stations.size();
    }

private:
    const Arguments& arguments_;
    QProcess& engine_;
    FeedCorpus corpus_;
    QTemporaryDir settingsFolder_;
    std::unique_ptr<frmMain> window_;
    QTimer tick_;
    QTimer sampler_;
    QElapsedTimer clock_;
    qint64 lastTickNs_ = 0;
    qint64 firstLineNs_ = 0;
    qint64 lastLineNs_ = 0;
    qint64 lastProgressNs_ = 0;
    std::uint64_t lastCount_ = 0;
    double longestStallMs_ = 0;
    double longestFeedStallMs_ = 0;
    bool restoring_ = false;
    std::uint64_t ticks_ = 0;
    double restoreSeconds_ = 0;
    double longestRestoreStallMs_ = 0;
    double longestStallBusyMs_ = 0;
    double longestBusyMs_ = 0;
    double lastTickCpuMs_ = 0;
    qint64 longestStallAtNs_ = 0;
    qint64 longestBusyAtNs_ = 0;
    std::uint64_t stallsOver50Ms_ = 0;
    TableSettling settling_;
    double plateauStallMs_ = 0;
    std::uint64_t plateauStallsOver50Ms_ = 0;
    std::uint64_t lines_ = 0;
    std::uint64_t repeated_ = 0;
    std::uint64_t garbled_ = 0;
    std::uint64_t outOfOrder_ = 0;
    std::uint64_t highest_ = 0;
    // Indexed by sequence number; true once an intact copy of that frame has arrived.
    std::vector<bool> seen_;
    std::uint64_t sent_ = 0;
    double engineSeconds_ = 0;
    bool sentKnown_ = false;
    bool engineEnded_ = false;
    bool finished_ = false;
    // Stays at failure until report() has judged the run.
    int exitStatus_ = 1;
    long startRss_ = 0;
    long long startDiskBytes_ = 0;
    long long startWrittenBytes_ = 0;
    std::vector<Sample> samples_;
    double nextReportSeconds_ = 0;
    std::uint64_t reportedLines_ = 0;
    double reportedSeconds_ = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fprintf(
            stderr,
            "usage: %s [--frames N] [--rate FRAMES_PER_S] [--duration S] [--stations N] "
            "[--corpus N]\n"
            "          [--report-every S] [--bridge LIBRARY] [--map] [--link agwpe|aprs-is]\n"
            "          [--malloc-info FILE] [--restore N] [--source-length BYTES]\n",
            argv[0]);
        return 2;
    }
    if (arguments.engineMode)
        return runFeedEngine(arguments.engine);

    // As the program does at its start.
    keepLargeBlocksOutOfTheHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The bridge, when loaded, publishes into a folder of this run only.
    QTemporaryDir bridgeFolder;
    qputenv("XDG_CONFIG_HOME", bridgeFolder.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", bridgeFolder.filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    QStringList engineArguments{arguments.aprsIs ? QStringLiteral("--aprs-is-engine")
                                                 : QStringLiteral("--engine"),
                                QStringLiteral("--frames"),
                                QString::number(arguments.engine.frames),
                                QStringLiteral("--rate"),
                                QString::number(arguments.engine.rate),
                                QStringLiteral("--duration"),
                                QString::number(arguments.engine.durationSeconds),
                                QStringLiteral("--stations"),
                                QString::number(arguments.engine.stations),
                                QStringLiteral("--corpus"),
                                QString::number(arguments.engine.corpusSize),
                                QStringLiteral("--source-length"),
                                QString::number(arguments.engine.sourceLength)};
    QProcess engine;
    engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    engine.start(QCoreApplication::applicationFilePath(), engineArguments);
    quint16 port = 0;
    // Before the window exists nothing else waits: reading the port line blocks briefly.
    if (engine.waitForStarted(5000) && engine.waitForReadyRead(10000)) {
        const QByteArray line = engine.readLine().trimmed();
        if (line.startsWith("port "))
            port = static_cast<quint16>(line.mid(5).toUInt());
    }
    if (port == 0) {
        std::fprintf(stderr, "the engine did not start\n");
        engine.kill();
        return 2;
    }
    std::printf(
        "engine on 127.0.0.1:%u; frames %llu, rate %g/s, duration %g s, stations %zu, corpus %zu\n",
        port, static_cast<unsigned long long>(arguments.engine.frames), arguments.engine.rate,
        arguments.engine.durationSeconds, arguments.engine.stations, arguments.engine.corpusSize);
    std::fflush(stdout);

    FeedRun run(arguments, engine, port);
    run.start();
    const int status = application.exec();
    if (arguments.bridgeLibrary.empty())
        return status;
    const bool published = run.checkPublishedWaypoints(
        bridgeFolder.filePath(QStringLiteral("data/Harlune/waypoints.gpx")));
    return status == 0 && published ? 0 : 1;
}
