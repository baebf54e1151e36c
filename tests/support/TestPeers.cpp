/*
 * Provides the waits that keep Qt's event loop running and the stopping of peer processes.
 */
#include "support/TestPeers.h"

#include <csignal>

std::string& privateNetworkFailure()
{
    // Starts non-empty, so that privacy is not assumed before setup has succeeded.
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
    // An id of 0 would send the signal to the test's own process group.
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (!process.waitForFinished(5000) && pid > 0) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        process.waitForFinished(5000);
    }
}
