#pragma once
// A socat pseudo-terminal pair standing for a serial cable: the program under test opens
// `linkSide`, the test writes what a TNC sends into the other end.

#include "support/TestPeers.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <string>

struct PseudoTerminal {
    QString linkSide;
    QString tncSide;
    QProcess socat;
    int writer = -1;

    PseudoTerminal(QString link, QString tnc) : linkSide(std::move(link)), tncSide(std::move(tnc))
    { }
    ~PseudoTerminal() { stop(); }

    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty();
    }

    // Starts socat and opens the TNC's end; false when either fails.
    bool start()
    {
        socat.start(QStandardPaths::findExecutable(QStringLiteral("socat")),
                    {QStringLiteral("-d"), QStringLiteral("-d"),
                     QStringLiteral("pty,raw,echo=0,link=") + linkSide,
                     QStringLiteral("pty,raw,echo=0,link=") + tncSide});
        if (!socat.waitForStarted(5000) ||
            !waitFor([&] { return QFileInfo::exists(linkSide) && QFileInfo::exists(tncSide); },
                     5000))
            return false;
        writer = ::open(tncSide.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        return writer >= 0;
    }
    // Closes the TNC's end and stops socat: the device vanishes.
    void stop()
    {
        if (writer >= 0)
            ::close(writer);
        writer = -1;
        stopPeer(socat);
    }
    bool write(const std::string& bytes) const
    {
        return ::write(writer, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
};
