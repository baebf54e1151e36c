/*
 * Starts the test program: it moves the process into a private network, chooses a Qt platform and
 * runs the tests under one QApplication. A failed move does not end the run; its reason is stored
 * in privateNetworkFailure(), which stays empty on success.
 */
#include "support/TestPeers.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Loopback is down in a new network namespace. The current flags are read first so that only
// IFF_UP is added to them. Returns an empty text on success, otherwise the failed step with its
// errno text.
std::string raiseLoopback()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return std::string("socket: ") + std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string failure;
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0)
        failure = std::string("SIOCGIFFLAGS lo: ") + std::strerror(errno);
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (failure.empty() && ::ioctl(fd, SIOCSIFFLAGS, &request) != 0)
        failure = std::string("SIOCSIFFLAGS lo: ") + std::strerror(errno);
    ::close(fd);
    return failure;
}

// Dire Wolf binds its ports on every interface. The whole test process moves into a
// network namespace of its own, where only loopback exists, before any thread starts.
std::string enterPrivateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        // Copied now because the second unshare overwrites errno. That attempt adds a user
        // namespace, in which an unprivileged process gains the rights that a network namespace
        // needs.
        const std::string asRoot = std::strerror(errno);
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return "unshare(CLONE_NEWNET): " + asRoot +
                   "; with a user namespace: " + std::strerror(errno);
    }
    return raiseLoopback();
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    privateNetworkFailure() = enterPrivateNetwork();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
