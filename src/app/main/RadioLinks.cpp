/*
 * Builds the table of radio links, with or without the serial ones, and answers every query by
 * walking that table. Each link's received lines are emitted again through one signal, tagged with
 * the row's data source, and its status texts are passed on unchanged. The links are children of
 * this object; the rows only point at them.
 */
#include "app/main/RadioLinks.h"

#include "platform/AgwpeSocket.h"
#include "platform/AprsIsLink.h"
#include "platform/KissTcpLink.h"
#if VISTREL_SERIAL_LINKS
#include "platform/KissSerialPort.h"
#include "platform/TncSerialPort.h"
#endif

#include <QStringList>

RadioLinks::RadioLinks(SerialSettings& serial, NetworkSettings& network, const QString& agwpeHost,
                       quint16 agwpePort, QObject* parent)
    : QObject(parent),
      wsAGWPE(new AgwpeSocket(this))
#if VISTREL_SERIAL_LINKS
      ,
      MSComm1(new TncSerialPort(serial, this))
#endif
{
#if !VISTREL_SERIAL_LINKS
    // Only the serial links use these settings, so a build without them leaves the parameter
    // unused.
    static_cast<void>(serial);
#endif
    wsAGWPE->setEngineAddress(agwpeHost, agwpePort);
    rows_ = {
        {"mnuServerAGWPE", "Connect to &AGWPE", "AGWPE", "AGWPE", Group::Network, wsAGWPE},
#if VISTREL_SERIAL_LINKS
        {"mnuTncConnect", "&Connect to TNC", "TNC", "TNC", Group::Serial, MSComm1},
#endif
        {"mnuKissTcp", "Connect to &KISS over TCP", "KISS", "KISS TCP", Group::Network,
         new KissTcpLink(network, this)},
#if VISTREL_SERIAL_LINKS
        {"mnuKissSerial", "Connect to KISS on a serial &port", "KISS", "KISS serial",
         Group::Network, new KissSerialPort(network, serial, this)},
#endif
        {"mnuAprsIs", "Connect to APRS-&IS", "APRS-IS", "APRS-IS", Group::Network,
         new AprsIsLink(network, QStringLiteral(VISTREL_VERSION), this)},
    };
    for (const Row& row : rows_) {
        // Made a std::string once here, as the signal takes one, and copied into the lambda, which
        // outlives this loop.
        const std::string dataSource = row.dataSource;
        connect(
            row.link, &RadioLink::lineReceived, this,
            [this, dataSource](const std::string& line) { emit lineReceived(line, dataSource); });
        connect(row.link, &RadioLink::statusMessage, this, &RadioLinks::statusMessage);
    }
}

RadioLinks::~RadioLinks()
{
    // The sockets and ports still signal while Qt deletes them, after the pipeline their
    // lines go to is gone.
    for (const Row& row : rows_)
        row.link->disconnect(this);
}

RadioLink* RadioLinks::find(const QString& menuItem) const
{
    for (const Row& row : rows_)
        if (menuItem == QLatin1String(row.menuItem))
            return row.link;
    return nullptr;
}

bool RadioLinks::anySwitchedOn() const
{
    for (const Row& row : rows_)
        if (row.link->isSwitchedOn())
            return true;
    return false;
}

std::vector<LinkSummary>
RadioLinks::summaries(const std::function<SkippedLines(std::string_view dataSource)>& skipped) const
{
    std::vector<LinkSummary> words;
    for (const Row& row : rows_) {
        QStringList detail{row.link->droppedSummary()};
        // Counts are asked for by data source, so the two KISS rows, which share the tag "KISS",
        // ask for the same ones. With no function given, the counts are those of a default
        // SkippedLines.
        const SkippedLines lines = skipped ? skipped(row.dataSource) : SkippedLines{};
        if (lines.invalidName > 0)
            detail.append(tr("Lines skipped for a station name APRS does not allow: %1")
                              .arg(lines.invalidName));
        if (lines.ownRowOfAnother > 0)
            detail.append(tr("Objects and items skipped for naming a station heard directly: %1")
                              .arg(lines.ownRowOfAnother));
        // Takes out an empty dropped-lines text, so that the joined tooltip has no blank line;
        // with nothing to tell, the detail is empty.
        detail.removeAll(QString());
        words.push_back(
            {QLatin1String(row.statusName), row.link->condition(), detail.join(QLatin1Char('\n'))});
    }
    return words;
}
