/*
 * Logs in to an APRS-IS server and sorts what it sends into packets, replies and other server
 * lines. Each new connection starts in connectionStarted, which empties the session, checks the
 * settings and sends the login line; bytesReceived then feeds the session, whose handlers pass the
 * results on. The settings are read at each connection, not once at construction.
 */
#include "platform/AprsIsLink.h"

#include "links/NetworkSettings.h"

#include <algorithm>

AprsIsLink::AprsIsLink(const NetworkSettings& settings, QString version, QObject* parent)
    : ReconnectingTcpLink(QStringLiteral("APRS-IS"), parent),
      settings_(settings),
      version_(std::move(version))
{
    setObjectName(QStringLiteral("wsAPRSIS"));
    setSilenceLimitMs(silenceLimitMs);
}

ReconnectingTcpLink::Address AprsIsLink::address() const
{
    return {QString::fromStdString(settings_.aprsIsHost()), settings_.aprsIsPort()};
}

// Reports the first problem only, in the order callsign, passcode, filter; an empty text means the
// login line can be built.
QString AprsIsLink::settingsProblem() const
{
    const std::string callsign = settings_.aprsIsCallsign();
    if (!isAprsIsCallsign(callsign))
        return QStringLiteral("APRS-IS needs your callsign (such as N0CALL or N0CALL-10): "
                              "enter it under Options, Network Settings.");
    if (!isAprsIsPasscode(settings_.aprsIsPasscode()))
        return QStringLiteral("The APRS-IS passcode must be -1 (receive only) or a number: "
                              "correct it under Options, Network Settings.");
    // The login is a single line, so a line break inside the filter would end it early.
    if (!isAprsIsFilter(settings_.aprsIsFilter()))
        return QStringLiteral("The APRS-IS filter may hold only printable ASCII characters: "
                              "correct it under Options, Network Settings.");
    return {};
}

void AprsIsLink::connectionStarted()
{
    // The unfinished end of the former connection's last line must not run into the first line of
    // this one.
    session_.reset();
    lastServerLine_.clear();
    // Settings edited while the link waited to try again are checked before they are sent.
    if (const QString problem = settingsProblem(); !problem.isEmpty()) {
        // Staying on would only repeat the failure, as the same settings would be refused at each
        // new attempt.
        switchOff();
        emit statusMessage(problem);
        return;
    }
    send(aprsIsLoginLine(settings_.aprsIsCallsign(), settings_.aprsIsPasscode(),
                         version_.toStdString(), settings_.aprsIsFilter()));
}

void AprsIsLink::bytesReceived(std::string_view bytes)
{
    // The handlers take, in this order, a packet, a reply to show, and a line to remember. The
    // second drops the reply's first two characters, so it needs at least two: "# logresp N0CALL
    // unverified" is shown from "logresp" on.
    const AprsIsSession::Handlers handlers{
        [this](const std::string& line) {
            // One chunk can hold many lines, and the receiver of an earlier one may have switched
            // the link off, so the state is asked for each line.
            if (isSwitchedOn()) {
                packetDelivered();
                emit lineReceived(line);
            } else {
                session_.reset();
            }
        },
        [this](const std::string& reply) {
            // Server text: shown as plain text in the status bar.
            emit statusMessage(
                QStringLiteral("APRS-IS: %1")
                    .arg(QString::fromLatin1(reply.data() + 2, qsizetype(reply.size() - 2))) +
                filterHint());
        },
        [this](const std::string& line) {
            // A status text, not a page: a few hundred characters say all a server says.
            constexpr qsizetype longest = 200;
            // Latin-1 makes one character of each byte, so cutting at 200 bytes gives 200
            // characters and splits none.
            lastServerLine_ =
                QString::fromLatin1(line.data(), std::min(qsizetype(line.size()), longest));
        }};
    session_.feed(bytes, handlers);
}

QString AprsIsLink::filterHint() const
{
    // Empty when a filter is set or the port does not need one, so the caller can append the
    // result unconditionally.
    if (!settings_.aprsIsFilter().empty() || !aprsIsPortNeedsFilter(settings_.aprsIsPort()))
        return {};
    // Starts with a full stop because it continues the server's reply in the same status text.
    return QStringLiteral(". Port %1 sends nothing without a filter: set one under Options, "
                          "Network Settings")
        .arg(settings_.aprsIsPort());
}

QString AprsIsLink::droppedSummary() const
{
    return tr("APRS-IS lines over %1 bytes dropped: %2")
        .arg(TncLineCutter::defaultLongestLine)
        .arg(session_.overlongLines());
}
