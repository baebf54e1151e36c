#include "support/TestPeers.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>

std::string& privateNetworkFailure()
{
    static std::string failure = "not set up";
    return failure;
}

void expectNothingMore(int ms)
{
    QTest::qWait(ms);
}

void pauseBetweenWrites(int ms)
{
    QTest::qWait(ms);
}

void stopPeer(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (!process.waitForFinished(5000) && pid > 0) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        process.waitForFinished(5000);
    }
}

bool startPseudoTerminalPair(QProcess& process, const QString& first, const QString& second)
{
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty())
        return false;
    process.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"),
                          QStringLiteral("pty,raw,echo=0,link=") + first,
                          QStringLiteral("pty,raw,echo=0,link=") + second});
    return process.waitForStarted(5000) &&
           waitFor([&] { return QFileInfo::exists(first) && QFileInfo::exists(second); }, 5000);
}
