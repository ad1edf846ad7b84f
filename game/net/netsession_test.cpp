/*
 * Runs real sessions against each other over loopback sockets in one thread. A host opens on a
 * free port, another session or a hand-fed socket connects to it, and the event loop is spun until
 * the recorded callbacks show the expected result or the time is up. Qt delivers socket and timer
 * events only while that loop runs, so each wait is also what lets the other end work. The last
 * two tests leave the network out and hand datagrams straight to the discovery finder and
 * responder, which lets one loop pose as thousands of senders.
 */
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

// Qt allows one application object per process, so the tests share this one, built on the first
// call. QCoreApplication keeps references to argc and argv, which is why they are static like the
// instance itself.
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
        // The callbacks capture this, so a Side has to stay where it was built; its session is a
        // QObject, which rules out copying or moving it.
        session.onPeerReady = [this] { ready = true; };
        session.onMessage = [this](const Message& m) { messages.push_back(m); };
        session.onFailed = [this](const QString& reason) { failed = reason; };
        session.onJoinerDropped = [this](const QString& reason) { dropped = reason; };
    }
    NetSession session;
    bool ready = false;
    std::vector<Message> messages;
    // Empty means the callback has not come: the waits below take a non-empty text as the sign of
    // a failure or a dropped joiner.
    QString failed;
    QString dropped;
};

// A host on a free port of the loopback, answering no discovery.
quint16 hostOn(Side& host)
{
    // Port 0 lets the system pick a free port, so the number to join is known only from port()
    // afterwards. EXPECT stands here because a fatal ASSERT cannot be used in a function that
    // returns a value.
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
    // The length comes from the string, not from a terminator, so zero bytes inside a frame are
    // sent too. The flush hands the bytes to the system without waiting for the event loop.
    void write(const std::string& bytes) { socket.write(bytes.data(), qint64(bytes.size())); socket.flush(); }
    // Waits at most this many milliseconds and gives false if the connection is still up by then.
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
    // Start goes out before the joiner's piece because a host's Conversation refuses a Piece until
    // startSent() has moved it to Playing. Both messages hold values that decodeBody takes, such
    // as level 3 and 4 lines.
    host.session.send(start);
    joiner.session.send(Piece{4, 2, 3, 'b', 'd'});
    ASSERT_TRUE(test::spinUntil([&] { return !joiner.messages.empty() && !host.messages.empty(); }));
    EXPECT_EQ(joiner.messages.front(), Message(start));
    EXPECT_EQ(host.messages.front(), Message(Piece{4, 2, 3, 'b', 'd'}));

    host.session.send(GameOver{Role::Host, Ending::Topped});
    // Start and GameOver make the two messages. The close has to wait for the second one, since it
    // is the GameOver that makes the close expected on the joiner's side.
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
    // Decoding does not judge the version, so this hello arrives whole and mismatch() answers with
    // RefuseReason::Version. The host can then name the joiner's version in its words.
    newer.version = kProtocolVersion + 1;
    joiner.session.setHello(newer);
    joiner.session.join(QStringLiteral("127.0.0.1"), port);
    // The two sides learn of the refusal at different moments, so the wait covers both before
    // either text is looked at.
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
    // The seed is new on each run and printed on failure, so that a failing sequence of bytes can
    // be made again.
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
        // Words the reason has to contain; an empty text marks the one case that must not end the
        // connection.
        const char* words;
    } cases[] = {
        {"malformed frame", std::string("\x02\x00\x10\x01", 4), "cannot read"},
        {"oversized frame", std::string("\xFF\x7F", 2) + std::string(3000, 'x'), "cannot read"},
        {"out of order", encode(Start{}), "out of turn"},
        {"a flood of heartbeats past what a connection holds",
         [] {
             // One heartbeat frame is three bytes, two of length and one of type. The total is at
             // least three times what the reader may hold, so the connection survives only if
             // whole frames are taken out between reads.
             std::string flood;
             while (flood.size() < 3 * kMaxBuffered)
                 flood += encode(Heartbeat{});
             return flood;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fault ends the connection, so the cases do not share a host or a client.
        Side host;
        const quint16 port = hostOn(host);
        RawClient client(port);
        client.write(encode(ourHello(Role::Joiner)));
        // Once the hellos agree, a fault reaches onFailed instead of onJoinerDropped. No Start is
        // sent here, so the conversation still awaits one, and a Start coming from the joiner is
        // out of turn.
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
    // The wait is a second longer than the limit checked below, so a notice that comes slightly
    // late fails with its measured time and not just with a timeout.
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
    // Waiting for Start to arrive puts both sides in the match before one of them closes.
    ASSERT_TRUE(test::spinUntil([&] { return !joiner.messages.empty(); }));
    joiner.session.close();
    ASSERT_TRUE(test::spinUntil([&] { return !host.failed.isEmpty(); }, 1000));
    // The wording tells this end apart from the silence case above, which speaks of a lost
    // connection.
    EXPECT_NE(host.failed.toStdString().find("closed"), std::string::npos) << host.failed.toStdString();
}

TEST(NetSessionTest, ASecondJoinerIsToldTheMatchIsFull)
{
    Side host, first, second;
    const quint16 port = hostOn(host);
    first.session.join(QStringLiteral("127.0.0.1"), port);
    second.session.join(QStringLiteral("127.0.0.1"), port);
    // One place is given: the first caller gets ready while the second hears a failure. Both have
    // to be waited for, as their answers come on separate connections.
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
    // The probe only finds a free port number. It has to let go of it before the host can bind the
    // same one.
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

// A client that holds the joiner's place without saying hello is let go at the hello's
// deadline, whatever it sends meanwhile, and the next joiner gets in.
TEST(NetSessionTest, AClientWithoutAHelloIsLetGoAtTheDeadlineWhateverItSends)
{
    struct Case {
        const char* what;
        // In the second case the length bytes 0x40 0x00 announce 64 bytes. At one byte every 50 ms
        // these would take 3.2 seconds, so the frame is still unfinished at the 300 ms deadline.
        std::string first;  // sent once
        std::string every;  // then every 50 ms until it is let go
    } cases[] = {
        {"heartbeats", "", encode(Heartbeat{})},
        {"a byte at a time of the longest frame", std::string("\x40\x00", 2), std::string("\x30", 1)},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Side host;
        host.session.setHelloDeadline(300);
        const quint16 port = hostOn(host);
        RawClient squatter(port);
        squatter.write(c.first);
        // At most 200 rounds of 50 ms: the deadline is far inside, the silence check is not.
        int sent = 0;
        while (host.dropped.isEmpty() && sent < 200) {
            if (!c.every.empty())
                squatter.write(c.every);
            // The condition never holds, so this simply runs the event loop for 50 ms, in which
            // the host reads its socket and its deadline timer can fire.
            test::spinUntil([] { return false; }, 50);
            ++sent;
        }
        EXPECT_NE(host.dropped.toStdString().find("no hello"), std::string::npos) << host.dropped.toStdString();
        EXPECT_TRUE(squatter.closedByPeer());
        Side joiner;
        // Joining on the same port shows that dropping the squatter freed the place without ending
        // the hosting.
        joiner.session.join(QStringLiteral("127.0.0.1"), port);
        EXPECT_TRUE(test::spinUntil([&] { return host.ready && joiner.ready; }));
    }
}

// Pauses and continues faster than a person gives them end the match with words, and the
// session reads no more of them.
TEST(NetSessionTest, APauseFloodEndsTheMatchWithWords)
{
    Side host;
    const quint16 port = hostOn(host);
    RawClient client(port);
    client.write(encode(ourHello(Role::Joiner)));
    ASSERT_TRUE(test::spinUntil([&] { return host.ready; }));
    // Without Start the host would still await the start of the match and refuse the first Pause
    // as out of turn, before the pause limit came into play.
    host.session.send(Start{});
    std::string flood;
    // Even rounds give Pause and odd ones Continue, so the flood is a proper alternation and only
    // its speed is at fault.
    for (int i = 0; i < 10'000; ++i)
        flood += encode(i % 2 ? Message(Continue{}) : Message(Pause{}));
    client.write(flood);
    ASSERT_TRUE(test::spinUntil([&] { return !host.failed.isEmpty(); }));
    EXPECT_NE(host.failed.toStdString().find("faster than any person"), std::string::npos) << host.failed.toStdString();
    // PauseGuard lets at most this many changes through in one window, and no more than those may
    // reach onMessage.
    EXPECT_LE(host.messages.size(), std::size_t(kMaxPauseChanges));
    EXPECT_TRUE(client.closedByPeer());
}

// Forged answers: only answers to this finder's own nonce count, each match once, at most
// kMaxMatches of them, and a source's answers past its share in a round go unread.
TEST(NetSessionTest, DiscoveryFinderTakesOnlyItsOwnAnswersAndAtMostAFullList)
{
    app();
    // The probe stays bound for the whole test, so the finder's own queries go to a port where
    // nothing replies and only the answers made below count.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 nowhere = probe.localPort();
    struct Case {
        const char* what;
        int answers;
        int sources;        // answers come from this many addresses in turn
        bool rightNonce;
        int distinctPorts;  // the matches they name
        int found;
    } cases[] = {
        {"one host answering every round", 10, 1, true, 1, 1},
        {"answers to a query this finder never sent", 60'000, 60'000, false, 60'000, 0},
        {"60,000 forged hosts from as many addresses", 60'000, 60'000, true, 60'000, DiscoveryFinder::kMaxMatches},
        {"one source naming 60,000 matches", 60'000, 1, true, 60'000, DiscoveryFinder::kAnswersPerSource},
        {"three hosts, each answering a hundred times", 300, 3, true, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiscoveryFinder finder(nowhere, {QHostAddress(QHostAddress::LocalHost)});
        int heard = 0;
        finder.onFound = [&](const DiscoveryFinder::Match&) { ++heard; };
        // Flipping every bit gives a number that cannot equal the finder's nonce, whatever that
        // happens to be.
        const std::uint64_t nonce = c.rightNonce ? finder.nonce() : ~finder.nonce();
        for (int i = 0; i < c.answers; ++i) {
            const int source = i % c.sources;
            const QHostAddress from(quint32(0x0A000000u + std::uint32_t(source)));
            // The remainder is taken before 1 is added, so ports run from 1 and never reach 0,
            // which decodeAnnounce refuses. With three sources and three ports, answers 0, 1 and 2
            // name ports 1, 2 and 3, and answer 3 repeats the first source with port 1: three
            // matches in all.
            const auto port = quint16(1 + (i % c.distinctPorts) % 65535);
            finder.take(encodeAnnounce(Announce{kProtocolVersion, port, nonce, "x"}), from, 40000);
        }
        EXPECT_EQ(heard, c.found);
        // Callbacks and list length have to agree, so a match reported twice would show even if it
        // were listed once.
        EXPECT_EQ(finder.found(), c.found);
    }
}

// A host answers only queries of this version, with an answer no longer than the query, and
// at most its share of times a round to one source.
TEST(NetSessionTest, DiscoveryResponderAnswersNoMoreThanItIsAsked)
{
    app();
    // The long name makes the answer long, so the size check below has something to hold: 20 bytes
    // come before the name, and the whole must still fit in the length of a query.
    DiscoveryResponder responder(0, 24680, QString(40, u'n'));
    struct Case {
        const char* what;
        // The version-1 query is only 10 bytes long, so readQuery already turns it away by its
        // size, as it does the one cut to 20 bytes.
        std::string query;
        int times;
        int answered;
    } cases[] = {
        {"a query of this version", encodeQuery(5), 1, 1},
        {"a version-1 query", std::string("BRKXFIND\x01\x00", 10), 1, 0},
        {"a query cut short", encodeQuery(5).substr(0, 20), 1, 0},
        {"10,000 queries from one source", encodeQuery(6), 10'000, DiscoveryResponder::kAnswersPerSource},
    };
    int source = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case asks from an address of its own, so that one case does not use up the share of
        // answers of the next.
        const QHostAddress from(quint32(0x0A000001u + std::uint32_t(source++)));
        int answered = 0;
        for (int i = 0; i < c.times; ++i)
            responder.answerDatagram(c.query, from, 5000, [&](const std::string& answer) {
                ++answered;
                EXPECT_LE(answer.size(), c.query.size());
                const auto announce = decodeAnnounce(answer);
                ASSERT_TRUE(announce);
                // The answer has to carry the nonce of the query, since that is what a finder
                // knows its own answers by.
                EXPECT_EQ(announce->nonce, readQuery(c.query));
            });
        EXPECT_EQ(answered, c.answered);
    }
}

}  // namespace
}  // namespace brikx::net
