#pragma once

#include <QProcess>
#include <QTest>

#include <string>

// Empty when the process runs in a private network namespace with loopback up,
// otherwise the reason why not.
std::string& privateNetworkFailure();

// A free TCP port on 127.0.0.1, found by binding port 0.
quint16 freeLoopbackPort();

// Runs the event loop until `condition` holds; false after `timeoutMs`.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Runs the event loop for `ms`, for a check that nothing more arrives in that time.
inline void expectNothingMore(int ms)
{
    QTest::qWait(ms);
}

// Stops a peer by its process id: SIGTERM, then SIGKILL after a bound.
void stopPeer(QProcess& process);
