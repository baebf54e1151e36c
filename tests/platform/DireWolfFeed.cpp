/*
 * Turns one table of APRS packets into sound for the Dire Wolf modem and into the text lines to
 * expect back, and runs Dire Wolf as a child process. direWolfFeedLines and direWolfFeedAudio walk
 * the same table in the same order, so the nth burst of sound belongs to the nth line.
 * direWolfUnavailable comes first, as the rest needs the installed programs. DireWolfEngine then
 * writes the configuration, starts the modem with standard input as its sound source and gathers
 * its output, which waitForLog searches.
 */
#include "DireWolfFeed.h"

#include "support/TestPeers.h"

#include <QFile>
#include <QStandardPaths>

namespace {

// gen_packets, the stretches of silence and the ARATE line of the configuration all take this
// value. If they differed, the modem would read the sound at the wrong speed.
constexpr int sampleRate = 44100;

// Packets as gen_packets reads them: <0xhh> stands for the byte hh.
const char* const packets[] = {
    "N1PLN>APRS,WIDE1-1,WIDE2-1:!4903.50N/07201.75W-Plain position",
    "N2MSG>APRS:=4903.50N/07201.75W#PHG5132 with messaging",
    "N3TSZ>APRS,WIDE2-1:/092345z4903.50N/07201.75W>Zulu timestamp",
    "N4TSH>APRS:@092345h4903.50N/07201.75W>088/036/A=001234",
    "N5OBJ>APRS,WIDE2-2:;BASECAMP1*092345z4903.50N/07201.75W>088/036",
    "K0MIC>S32UVT,WIDE1-1:`(_fn\"Oj/]\"3w}",
    "K1MIC>S32UVT:'(<0x1c><0x7f><0x1c><0x1c><0x1c>k/",
    "N7NMA>GPSLK:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "N8GGA>GPSLK:$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "W1WX>APRS:!4903.50N/07201.75W_220/004g005t077r000p000P000h50b09900wRSW",
    "W2WX>APRS:_10090556c220s004g005t077r000p000P000h50b09900wRSW",
    "K1STA>APRS:>Net tonight at 8 pm",
    "K2MSG>APRS::N1PLN    :Hello there{001",
    "K3TLM>APRS:T#005,199,000,255,073,123,01101001",
    "K4CMP>APRS:!/5L!!<*e7>7P[",
    "K5UTF>APRS:>Gr<0xc3><0xbc><0xc3><0x9f>e aus K<0xc3><0xb6>ln",
    "K6ITM>APRS:)AID #2!4903.50N/07201.75WA",
    "K7QRY>APRS:?APRS?",
    "K8THP>APRS:}W9XYZ>APRS,TCPIP,K8THP*:!4903.50N/07201.75W-via igate",
    "K9VIA>APRS:>Mobile Via Route 66 <UI> [ok]",
    "K2CRE>APRS:>Comment that ends in CR<0x0d>",
    "KB1DIG>APRS,RELAY,WIDE1-1,WIDE2-2:=4903.50N/07201.75W-three digis",
    "KC1END>APRS:!4903.50N/07201.75W-last byte kept",
};

// An escape is six characters long: for <0x1c> the digits are at i + 3 and i + 4 and the closing
// bracket at i + 5, so i moves on by 5 and the loop adds the sixth. Other text in angle brackets,
// such as <UI>, is copied as it is. Two characters that do not start with a hex digit would make
// std::stoi throw.
std::string unescaped(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == "<0x" && i + 5 < text.size() && text[i + 5] == '>') {
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 3, 2)), nullptr, 16));
            i += 5;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

QByteArray silence(double seconds)
{
    // Two bytes per sample. The cast comes before the doubling, so the byte count stays even and
    // the sound after it keeps its sample boundaries: 1.0 second is 44100 samples, or 88200 bytes.
    return QByteArray(static_cast<qsizetype>(seconds * sampleRate) * 2, '\0');
}

// 16-bit mono PCM of one packet, without the WAV header.
QByteArray afskAudio(const QString& genPackets, const QString& wavPath, const char* packet)
{
    QProcess generator;
    // The last argument, a lone dash, makes gen_packets take the packet from its standard input.
    generator.start(genPackets, {QStringLiteral("-r"), QString::number(sampleRate),
                                 QStringLiteral("-o"), wavPath, QStringLiteral("-")});
    if (!generator.waitForStarted(5000))
        return {};
    generator.write(packet);
    // The end of input tells gen_packets that no more packets follow. Without it the wait below
    // would run into its timeout.
    generator.closeWriteChannel();
    if (!generator.waitForFinished(15000) || generator.exitCode() != 0)
        return {};
    QFile wav(wavPath);
    if (!wav.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = wav.readAll();
    // The search starts behind the 12 bytes of the RIFF and WAVE header. The samples begin 8 bytes
    // after the chunk's name, past the name itself and its 4-byte length: with the name at 36 they
    // start at 44.
    const qsizetype data = content.indexOf("data", 12);
    return data < 0 ? QByteArray() : content.mid(data + 8);
}

}  // namespace

const std::vector<std::string>& direWolfFeedLines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> result;
        // Every link hands the information field on without the CR or LF at its end.
        for (const char* packet : packets) {
            // The escapes have to be resolved first: the CR at the end of the K2CRE packet is
            // written as <0x0d> and could not be stripped before.
            std::string line = unescaped(packet);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            result.push_back(line);
        }
        return result;
    }();
    return lines;
}

const std::set<std::string>& direWolfFeedStationsWithPosition()
{
    // The names the rows get, which need not be the senders: N5OBJ places BASECAMP1, K6ITM places
    // AID #2, and K8THP relays W9XYZ. W2WX is left out because its weather report has no position.
    // The set is kept by hand, so a packet added above with a position needs its name here.
    static const std::set<std::string> names = {"N1PLN", "N2MSG",  "N3TSZ", "N4TSH",  "BASECAMP1",
                                                "K0MIC", "K1MIC",  "N7NMA", "N8GGA",  "W1WX",
                                                "K4CMP", "AID #2", "W9XYZ", "KB1DIG", "KC1END"};
    return names;
}

// An empty result means that Dire Wolf can be run; otherwise it is the reason to give for not
// running it.
std::string direWolfUnavailable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("direwolf")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gen_packets")).isEmpty())
        return "direwolf and gen_packets (Debian package direwolf) are not installed";
    if (!privateNetworkFailure().empty())
        return "Dire Wolf listens on every interface and runs only in a private network "
               "namespace: " +
               privateNetworkFailure();
    return {};
}

QByteArray direWolfFeedAudio(const QTemporaryDir& dir)
{
    const QString genPackets = QStandardPaths::findExecutable(QStringLiteral("gen_packets"));
    QByteArray audio = silence(1.0);
    for (const char* packet : packets) {
        // The same file is written anew for each packet, which works because its content is read
        // into memory before the next one starts.
        const QByteArray pcm =
            afskAudio(genPackets, dir.filePath(QStringLiteral("packet.wav")), packet);
        // 4410 bytes are 2205 samples, a twentieth of a second. Anything that short, including the
        // empty result of a failed run, gives up the whole feed, as a missing packet would shift
        // all later ones against the expected lines.
        if (pcm.size() <= sampleRate / 10)
            return {};
        audio += pcm + silence(0.3);
    }
    return audio + silence(2.0);
}

DireWolfEngine::DireWolfEngine(const QTemporaryDir& dir, const QString& configLines,
                               const QStringList& arguments)
{
    const QString config = dir.filePath(QStringLiteral("direwolf.conf"));
    QFile file(config);
    // Without the configuration file the process is not started at all.
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The fixed part ends in a newline, so configLines starts on a line of its own.
    file.write(
        QStringLiteral("ADEVICE stdin null\nARATE %1\nMODEM 1200\n").arg(sampleRate).toLatin1() +
        configLines.toLatin1());
    // Closing writes out what is still buffered, so Dire Wolf finds the whole file when it starts.
    file.close();
    // Standard error then arrives through the standard output signal below, and log_ holds both in
    // one stream.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setWorkingDirectory(dir.path());
    // Connected before the start so that the first output is caught as well.
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { log_ += process_.readAllStandardOutput(); });
    // -t 0: no colour codes in the log.
    process_.start(
        QStandardPaths::findExecutable(QStringLiteral("direwolf")),
        QStringList{QStringLiteral("-c"), config, QStringLiteral("-t"), QStringLiteral("0")} +
            arguments);
    started_ = process_.waitForStarted(5000);
}

DireWolfEngine::~DireWolfEngine()
{
    // Runs while log_ still exists, since members are destroyed only after this body: output that
    // arrives during the stop still has a place to go.
    stopPeer(process_);
}

bool DireWolfEngine::waitForLog(const char* text, int timeoutMs)
{
    // Searches everything gathered in log_, so text that was printed before the call counts as
    // well.
    return waitFor([&] { return log_.contains(text); }, timeoutMs);
}
