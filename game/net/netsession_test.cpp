#include "game/net/discovery.h"
#include "game/net/netsession.h"
#include "media/eventloop_testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <functional>
#include <random>
#include <vector>

namespace brikx::net {
namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "game_net_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// One side of a match with everything it hears recorded.
struct Side {
    Side()
    {
        app();
        session.onPeerReady = [this] { ready = true; };
        session.onMessage = [this](const Message& m) { messages.push_back(m); };
        session.onFailed = [this](const QString& reason) { failed = reason; };
        session.onJoinerDropped = [this](const QString& reason) { dropped = reason; };
    }
    NetSession session;
    bool ready = false;
    std::vector<Message> messages;
    QString failed;
    QString dropped;
};

// A host on a free port of the loopback, answering no discovery.
quint16 hostOn(Side& host)
{
    EXPECT_TRUE(host.session.host(0, QStringLiteral("test"), 0)) << host.session.listenError().toStdString();
    return host.session.port();
}

// A hand-made client that sends whatever bytes a test gives it.
struct RawClient {
    explicit RawClient(quint16 port)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(test::spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    }
    void write(const std::string& bytes) { socket.write(bytes.data(), qint64(bytes.size())); socket.flush(); }
    bool closedByPeer(int ms = 3000)
    {
        return test::spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    QTcpSocket socket;
};

TEST(NetSessionTest, AMatchStartsPlaysAndEndsOverTheLoopback)
{
    Side host, joiner;
    const quint16 port = hostOn(host);
    EXPECT_TRUE(host.session.listening());
    joiner.session.join(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(test::spinUntil([&] { return host.ready && joiner.ready; }));
    // The match has its players: the host no longer listens.
    EXPECT_FALSE(host.session.listening());

    const Start start{11, 22, true, 3, 4};
    host.session.send(start);
    joiner.session.send(Piece{4, 2, 3, 'b', 'd'});
    ASSERT_TRUE(test::spinUntil([&] { return !joiner.messages.empty() && !host.messages.empty(); }));
    EXPECT_EQ(joiner.messages.front(), Message(start));
    EXPECT_EQ(host.messages.front(), Message(Piece{4, 2, 3, 'b', 'd'}));

    host.session.send(GameOver{Role::Host, Ending::Topped});
    ASSERT_TRUE(test::spinUntil([&] { return joiner.messages.size() == 2; }));
    host.session.close();
    // A close after the game over is expected: no one is told the connection is lost.
    test::spinUntil([&] { return !joiner.session.connected(); });
    EXPECT_TRUE(joiner.failed.isEmpty()) << joiner.failed.toStdString();
    EXPECT_TRUE(host.failed.isEmpty());
}

TEST(NetSessionTest, AnotherVersionIsRefusedOnBothSidesAndTheHostGoesOnWaiting)
{
    Side host, joiner;
    const quint16 port = hostOn(host);
    Hello newer = ourHello(Role::Joiner);
    newer.version = kProtocolVersion + 1;
    joiner.session.setHello(newer);
    joiner.session.join(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(test::spinUntil([&] { return !joiner.failed.isEmpty() && !host.dropped.isEmpty(); }));
    const std::string expected = "version " + std::to_string(kProtocolVersion + 1);
    EXPECT_NE(joiner.failed.toStdString().find("refused"), std::string::npos) << joiner.failed.toStdString();
    EXPECT_NE(host.dropped.toStdString().find(expected), std::string::npos) << host.dropped.toStdString();
    EXPECT_FALSE(joiner.ready || host.ready);
    EXPECT_TRUE(host.session.listening());

    // The next player of the same version is taken.
    Side second;
    second.session.join(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(test::spinUntil([&] { return host.ready && second.ready; }));
}

TEST(NetSessionTest, RandomBytesBeforeTheHelloCloseThatConnectionOnly)
{
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    Side host;
    const quint16 port = hostOn(host);
    RawClient noise(port);
    std::string bytes(2000, '\0');
    for (char& c : bytes)
        c = char(random());
    noise.write(bytes);
    EXPECT_TRUE(noise.closedByPeer()) << "seed " << seed;
    EXPECT_FALSE(host.dropped.isEmpty());
    EXPECT_TRUE(host.failed.isEmpty());
    EXPECT_TRUE(host.session.listening());
}

TEST(NetSessionTest, AFaultDuringTheMatchEndsItWithWords)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* words;
    } cases[] = {
        {"malformed frame", std::string("\x02\x00\x10\x01", 4), "cannot read"},
        {"oversized frame", std::string("\xFF\x7F", 2) + std::string(3000, 'x'), "cannot read"},
        {"out of order", encode(Start{}), "out of turn"},
        {"a flood of heartbeats past what a connection holds",
         [] {
             std::string flood;
             while (flood.size() < 3 * kMaxBuffered)
                 flood += encode(Heartbeat{});
             return flood;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Side host;
        const quint16 port = hostOn(host);
        RawClient client(port);
        client.write(encode(ourHello(Role::Joiner)));
        ASSERT_TRUE(test::spinUntil([&] { return host.ready; }));
        client.write(c.bytes);
        if (*c.words == '\0') {
            // Heartbeats are fine however many: they are read as they come and nothing piles up.
            EXPECT_FALSE(test::spinUntil([&] { return !host.failed.isEmpty(); }, 500));
            continue;
        }
        ASSERT_TRUE(test::spinUntil([&] { return !host.failed.isEmpty(); }));
        EXPECT_NE(host.failed.toStdString().find(c.words), std::string::npos) << host.failed.toStdString();
        EXPECT_TRUE(client.closedByPeer());
    }
}

TEST(NetSessionTest, ASilentPeerIsNoticedWithinFiveSeconds)
{
    Side host;
    const quint16 port = hostOn(host);
    RawClient mute(port);
    mute.write(encode(ourHello(Role::Joiner)));
    ASSERT_TRUE(test::spinUntil([&] { return host.ready; }));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(test::spinUntil([&] { return !host.failed.isEmpty(); }, 6000));
    EXPECT_LE(clock.elapsed(), 5000);
    EXPECT_NE(host.failed.toStdString().find("lost"), std::string::npos) << host.failed.toStdString();
}

TEST(NetSessionTest, AClosedPeerIsNoticedAtOnce)
{
    Side host, joiner;
    const quint16 port = hostOn(host);
    joiner.session.join(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(test::spinUntil([&] { return host.ready && joiner.ready; }));
    host.session.send(Start{});
    ASSERT_TRUE(test::spinUntil([&] { return !joiner.messages.empty(); }));
    joiner.session.close();
    ASSERT_TRUE(test::spinUntil([&] { return !host.failed.isEmpty(); }, 1000));
    EXPECT_NE(host.failed.toStdString().find("closed"), std::string::npos) << host.failed.toStdString();
}

TEST(NetSessionTest, ASecondJoinerIsToldTheMatchIsFull)
{
    Side host, first, second;
    const quint16 port = hostOn(host);
    first.session.join(QStringLiteral("127.0.0.1"), port);
    second.session.join(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(test::spinUntil([&] { return first.ready && !second.failed.isEmpty(); }));
    EXPECT_FALSE(second.ready);
}

TEST(NetSessionTest, DiscoveryFindsAHostOnTheLoopbackAndStopsWithIt)
{
    app();
    // A free UDP port for this test's discovery, so parallel runs do not meet.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 discoveryPort = probe.localPort();
    probe.close();

    Side host;
    ASSERT_TRUE(host.session.host(0, QStringLiteral("desk"), discoveryPort));
    std::vector<DiscoveryFinder::Match> found;
    {
        DiscoveryFinder finder(discoveryPort, {QHostAddress(QHostAddress::LocalHost)});
        finder.onFound = [&](const DiscoveryFinder::Match& m) { found.push_back(m); };
        ASSERT_TRUE(test::spinUntil([&] { return !found.empty(); }));
        EXPECT_EQ(found.front().port, host.session.port());
        EXPECT_EQ(found.front().name, QStringLiteral("desk"));
        EXPECT_EQ(found.front().address, QHostAddress(QHostAddress::LocalHost));
        EXPECT_TRUE(found.front().sameVersion);

        // Once the host stops listening it answers no more.
        host.session.stopListening();
        found.clear();
        EXPECT_FALSE(test::spinUntil([&] { return !found.empty(); }, 1500));
    }
}

}  // namespace
}  // namespace brikx::net
