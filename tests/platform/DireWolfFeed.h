#pragma once
// Dire Wolf as a real packet engine for the link tests: the packets it is fed as AFSK audio
// made by gen_packets, the lines they must come out as, and the engine itself, started on
// its standard input with the configuration lines a test gives.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <set>
#include <string>
#include <vector>

// The packets of the feed, every decoded type and some awkward bytes, as monitor lines.
const std::vector<std::string>& direWolfFeedLines();
// The stations among them whose packets carry a position the decoder reads.
const std::set<std::string>& direWolfFeedStationsWithPosition();

// Empty when direwolf and gen_packets can run here (installed, private network), else why not.
std::string direWolfUnavailable();

// 16-bit mono PCM at the engine's rate: a second of silence, every packet of the feed with
// 0.3 s of silence after it, and 2 s more. Empty when gen_packets failed.
QByteArray direWolfFeedAudio(const QTemporaryDir& dir);

// A running engine: started with `configLines` (ADEVICE, ARATE and MODEM are added) and
// `arguments`, its log collected, stopped by its process id when it goes.
class DireWolfEngine {
public:
    DireWolfEngine(const QTemporaryDir& dir, const QString& configLines,
                   const QStringList& arguments);
    ~DireWolfEngine();

    bool started() const { return started_; }
    // Runs the event loop until the log holds `text`; false after `timeoutMs`.
    bool waitForLog(const char* text, int timeoutMs);
    const QByteArray& log() const { return log_; }
    void feed(const QByteArray& audio) { process_.write(audio); }

private:
    QProcess process_;
    QByteArray log_;
    bool started_ = false;
};
