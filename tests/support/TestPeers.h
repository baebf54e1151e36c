#pragma once

#include "support/PosixPeers.h"

#include <QProcess>
#include <QTest>

#include <string>

// Empty when the process runs in a private network namespace with loopback up,
// otherwise the reason why not.
std::string& privateNetworkFailure();

// Runs the event loop until `condition` holds; false after `timeoutMs`.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Runs the event loop for `ms` so that anything still under way (a line handed on twice, a
// byte sent after the expected ones) arrives before the test's final checks. Only for proving
// that nothing more comes; where a state can be awaited, use waitFor.
void expectNothingMore(int ms);

// Lets the other end read what was written so far before the next piece is written, so that a
// stream cut into pieces arrives in several reads. What the test checks must not depend on it.
void pauseBetweenWrites(int ms = 30);

// Stops a peer by its process id: SIGTERM, then SIGKILL after a bound.
void stopPeer(QProcess& process);
