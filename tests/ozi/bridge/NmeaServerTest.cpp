#include "NmeaServer.h"
#include "support/PosixPeers.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(NmeaLineTest, ChecksumAndLineEnd)
{
    const std::pair<std::string, std::string> cases[] = {
        // The textbook GGA sentence with its published checksum 47.
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
         "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n",
         "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
        // A wrong checksum that came along is replaced.
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n",
         "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
        {"!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0",
         "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C\r\n"},
        {"", ""},
        {"$", ""},
        {"GPGGA,1", ""},
        {"$GP*GGA", ""},
        {"$GPGGA,\r\n$GPRMC", ""},
        {"$GPGGA,\xE9", ""},
        {"$GPGGA,$", ""},
    };
    for (const auto& [sentence, line] : cases)
        EXPECT_EQ(nmeaLine(sentence), line) << sentence;
}

TEST(NmeaServerTest, EveryClientGetsEveryLineOnLoopbackOnly)
{
    NmeaServer server;
    ASSERT_TRUE(server.listen(0));
    ASSERT_TRUE(server.listen(0));  // already listening: no second socket
    LoopbackClient first(server.port());
    LoopbackClient second(server.port());
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());

    server.broadcast("$A*41\r\n");
    server.broadcast("$B*42\r\n");

    EXPECT_EQ(server.clientCount(), 2u);
    EXPECT_EQ(first.read(14, 5s), "$A*41\r\n$B*42\r\n");
    EXPECT_EQ(second.read(14, 5s), "$A*41\r\n$B*42\r\n");
}

TEST(NmeaServerTest, AtMostSixteenClientsAreServedAndTheNextIsClosed)
{
    NmeaServer server;
    ASSERT_TRUE(server.listen(0));
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (std::size_t i = 0; i < NmeaServer::maximumClients + 1; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(server.port()));
        ASSERT_TRUE(clients.back()->connected());
    }
    server.broadcast("$A*41\r\n");
    EXPECT_EQ(server.clientCount(), 16u);
    EXPECT_EQ(server.refusedClients(), 1u);
    for (std::size_t i = 0; i < NmeaServer::maximumClients; ++i)
        EXPECT_EQ(clients[i]->read(7, 5s), "$A*41\r\n") << "client " << i;
    // Closed on accept: it reads the end of the stream and nothing else.
    EXPECT_EQ(clients.back()->read(7, 1s), "");

    // A slot that frees is taken by the next client.
    clients.front()->close();
    for (int i = 0; i < 10 && server.clientCount() == 16; ++i) {
        server.broadcast("$B*42\r\n");
        std::this_thread::sleep_for(10ms);
    }
    LoopbackClient next(server.port());
    ASSERT_TRUE(next.connected());
    server.broadcast("$C*43\r\n");
    EXPECT_EQ(next.read(7, 5s), "$C*43\r\n");
    EXPECT_EQ(server.refusedClients(), 1u);
}

TEST(NmeaServerTest, VanishedClientIsDroppedWithoutSignal)
{
    NmeaServer server;
    ASSERT_TRUE(server.listen(0));
    LoopbackClient gone(server.port());
    LoopbackClient staying(server.port());
    server.broadcast("$A*41\r\n");
    gone.close();
    // The first write after the close may still succeed; a later one fails with EPIPE,
    // which must not raise SIGPIPE and end this process.
    for (int i = 0; i < 10 && server.clientCount() > 1; ++i) {
        server.broadcast("$B*42\r\n");
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(server.clientCount(), 1u);
    EXPECT_EQ(staying.read(7, 5s), "$A*41\r\n");
}

TEST(NmeaServerTest, ClientThatClosedItsSendingSideKeepsReceiving)
{
    NmeaServer server;
    ASSERT_TRUE(server.listen(0));
    LoopbackClient reader(server.port());
    ASSERT_TRUE(reader.connected());
    server.broadcast("$A*41\r\n");
    ASSERT_EQ(reader.read(7, 5s), "$A*41\r\n");
    reader.shutdownSending();
    // The server sees the end of the client's stream at its next reads; the lines go on.
    std::string expected;
    std::string received;
    for (int i = 0; i < 20; ++i) {
        server.broadcast("$B*42\r\n");
        expected += "$B*42\r\n";
        received += reader.read(7, 5s);
    }
    EXPECT_EQ(received, expected);
    EXPECT_EQ(server.clientCount(), 1u);
}

TEST(NmeaServerTest, ClientThatFallsTooFarBehindIsDropped)
{
    NmeaServer server;
    ASSERT_TRUE(server.listen(0));
    LoopbackClient reader(server.port());
    LoopbackClient stalled(server.port());
    stalled.setReceiveBuffer(4096);
    const std::string line =
        "$GPGGA,000000.000,5130.000,N,00015.000,W,1,04,24.4,00381.00,M,,,,0000*12\r\n";
    server.broadcast(line);
    ASSERT_EQ(reader.read(line.size(), 5s), line);
    ASSERT_EQ(server.clientCount(), 2u);
    std::size_t sent = line.size();
    // Far more than the kernel buffers and the queue hold together; the reader keeps up.
    for (int i = 0; i < 100000 && server.clientCount() == 2; ++i) {
        server.broadcast(line);
        sent += line.size();
        ASSERT_EQ(reader.read(line.size(), 5s), line);
    }
    EXPECT_EQ(server.clientCount(), 1u);
    EXPECT_GT(sent, NmeaServer::maximumQueue);
    server.broadcast(line);
    EXPECT_EQ(reader.read(line.size(), 5s), line);
}

TEST(NmeaServerTest, ClientThatStopsReadingIsDroppedOnce64KiBWaitBeyondItsReceiveBuffer)
{
    NmeaServer server;
    ASSERT_TRUE(server.listen(0));
    LoopbackClient reader(server.port());
    LoopbackClient stalled(server.port());
    const std::string line = "$GPRMC,000000.000,A,5130.000,N,00015.000,W,0.0,0.0,010127,,*1A\r\n";
    std::size_t sent = 0;
    for (int i = 0; i < 100000 && (sent == 0 || server.clientCount() == 2); ++i) {
        server.broadcast(line);
        sent += line.size();
        ASSERT_EQ(reader.read(line.size(), 5s), line);
    }
    EXPECT_EQ(server.clientCount(), 1u);
    EXPECT_EQ(server.clientsFallenBehind(), 1u);
    // What its own socket took, and then the queue's 64 KiB: not the sending side's buffers,
    // which the system grows to megabytes.
    EXPECT_GT(sent, NmeaServer::maximumQueue);
    EXPECT_LE(sent, stalled.receiveBuffer() + NmeaServer::maximumQueue + line.size());
    EXPECT_EQ(server.refusedClients(), 0u);
}

// Clients whose receive buffers are small, so a few kilobytes fill them and they take nothing
// more, while they stay far below the 64 KiB that would drop them.
struct StalledClients {
    StalledClients(std::uint16_t port, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<LoopbackClient>(port));
            clients.back()->setReceiveBuffer(4096);
        }
    }
    std::vector<std::unique_ptr<LoopbackClient>> clients;
};

TEST(NmeaServerTest, WhenAllSlotsAreTakenTheClientIdleLongestGivesWayAfterThirtySeconds)
{
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    NmeaServer server([&] { return now; });
    ASSERT_TRUE(server.listen(0));
    const std::string line = "$GPRMC,000000.000,A,5130.000,N,00015.000,W,0.0,0.0,010127,,*1A\r\n";

    // Fifteen clients that stop reading, and one that reads, in the order they connect.
    StalledClients stalled(server.port(), 8);
    LoopbackClient reader(server.port());
    StalledClients later(server.port(), 7);
    std::string toReader;
    const auto send = [&](int lines) {
        for (int i = 0; i < lines; ++i) {
            server.broadcast(line);
            toReader += line;
        }
        EXPECT_EQ(reader.read(toReader.size(), 5s), toReader);
        toReader.clear();
    };
    send(300);  // about 20 KB each
    ASSERT_EQ(server.clientCount(), 16u);
    ASSERT_EQ(server.clientsFallenBehind(), 0u);

    // 29 s later nobody has been idle long enough: the newcomer is closed at once.
    now += 29s;
    LoopbackClient early(server.port());
    send(1);
    EXPECT_EQ(server.refusedClients(), 1u);
    EXPECT_EQ(early.read(line.size(), 1s), "");

    // At 31 s the first stalled client gives way; the reader, which took every line, stays.
    now += 2s;
    LoopbackClient newcomer(server.port());
    send(1);
    EXPECT_EQ(server.clientCount(), 16u);
    EXPECT_EQ(server.clientsGivenWay(), 1u);
    EXPECT_EQ(newcomer.read(line.size(), 5s), line);
    EXPECT_EQ(server.refusedClients(), 1u);

    // Each further newcomer takes the slot of the next stalled client, never the reader's or
    // a newcomer's; once no stalled client is left, the next is closed again.
    std::vector<std::unique_ptr<LoopbackClient>> newcomers;
    for (int i = 0; i < 14; ++i) {
        newcomers.push_back(std::make_unique<LoopbackClient>(server.port()));
        send(1);
        EXPECT_EQ(newcomers.back()->read(line.size(), 5s), line) << "newcomer " << i;
        EXPECT_EQ(newcomer.read(line.size(), 5s), line) << "newcomer " << i;
    }
    EXPECT_EQ(server.clientsGivenWay(), 15u);
    LoopbackClient oneTooMany(server.port());
    send(1);
    EXPECT_EQ(oneTooMany.read(line.size(), 1s), "");
    EXPECT_EQ(server.refusedClients(), 2u);
    EXPECT_EQ(server.clientCount(), 16u);
}

TEST(NmeaServerTest, BusyPortIsReported)
{
    NmeaServer first;
    ASSERT_TRUE(first.listen(0));
    EXPECT_EQ(first.lastError(), 0);
    NmeaServer second;
    EXPECT_FALSE(second.listen(first.port()));
    EXPECT_FALSE(second.listening());
    EXPECT_EQ(second.lastError(), EADDRINUSE);
}

}  // namespace
