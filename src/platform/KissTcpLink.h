#pragma once
// KISS over TCP, as software modems serve it (Dire Wolf's KISSPORT, 8001 by default):
// frames from every radio port of the modem, turned into monitor lines. Nothing is sent.

#include "links/KissStream.h"
#include "platform/ReconnectingTcpLink.h"

class NetworkSettings;

class KissTcpLink : public ReconnectingTcpLink {
    Q_OBJECT
public:
    explicit KissTcpLink(const NetworkSettings& settings, QObject* parent = nullptr);

    const KissStream& stream() const { return stream_; }
    QString droppedSummary() const override;

protected:
    Address address() const override;
    void connectionStarted() override;
    void bytesReceived(std::string_view bytes) override;

private:
    const NetworkSettings& settings_;
    KissStream stream_;
};
