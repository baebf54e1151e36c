#include "platform/AprsIsLink.h"

#include "links/NetworkSettings.h"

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

QString AprsIsLink::settingsProblem() const
{
    const std::string callsign = settings_.aprsIsCallsign();
    if (!isAprsIsCallsign(callsign))
        return QStringLiteral("APRS-IS needs your callsign (such as N0CALL or N0CALL-10): "
                              "enter it under Options, Network Settings.");
    if (!isAprsIsPasscode(settings_.aprsIsPasscode()))
        return QStringLiteral("The APRS-IS passcode must be -1 (receive only) or a number: "
                              "correct it under Options, Network Settings.");
    if (!isAprsIsFilter(settings_.aprsIsFilter()))
        return QStringLiteral("The APRS-IS filter may hold only printable ASCII characters: "
                              "correct it under Options, Network Settings.");
    return {};
}

void AprsIsLink::connectionStarted()
{
    session_.reset();
    // Settings edited while the link waited to try again are checked before they are sent.
    if (const QString problem = settingsProblem(); !problem.isEmpty()) {
        switchOff();
        emit statusMessage(problem);
        return;
    }
    send(aprsIsLoginLine(settings_.aprsIsCallsign(), settings_.aprsIsPasscode(),
                         version_.toStdString(), settings_.aprsIsFilter()));
}

void AprsIsLink::bytesReceived(std::string_view bytes)
{
    const AprsIsSession::Handlers handlers{
        [this](const std::string& line) {
            if (isSwitchedOn())
                emit lineReceived(line);
            else
                session_.reset();
        },
        [this](const std::string& reply) {
            // Server text: shown as plain text in the status bar.
            emit statusMessage(
                QStringLiteral("APRS-IS: %1")
                    .arg(QString::fromLatin1(reply.data() + 2, qsizetype(reply.size() - 2))));
        }};
    session_.feed(bytes, handlers);
}
