#pragma once
// A receive-only APRS-IS client: logs in with the stored callsign, passcode (-1: receive
// only) and filter, hands every packet line on and shows the server's login reply, with a
// hint where the port sends nothing without a filter. When the server closes, its last line
// says why (a refused login, a full port). The servers send a comment line every 20 s, so
// two minutes of silence mean a dead connection.

#include "links/AprsIsSession.h"
#include "platform/ReconnectingTcpLink.h"

class NetworkSettings;

class AprsIsLink : public ReconnectingTcpLink {
    Q_OBJECT
public:
    static constexpr int silenceLimitMs = 120 * 1000;

    AprsIsLink(const NetworkSettings& settings, QString version, QObject* parent = nullptr);

    const AprsIsSession& session() const { return session_; }
    QString droppedSummary() const override;

protected:
    Address address() const override;
    QString settingsProblem() const override;
    void connectionStarted() override;
    void bytesReceived(std::string_view bytes) override;
    QString serverLastWords() const override { return lastServerLine_; }

private:
    // Said after the login reply when the port sends nothing without a filter; else empty.
    QString filterHint() const;

    const NetworkSettings& settings_;
    QString version_;
    AprsIsSession session_;
    QString lastServerLine_;
};
