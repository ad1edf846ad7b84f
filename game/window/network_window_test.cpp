// A network match between two game windows in one process, over the loopback: the Extras items,
// the start, rubble both ways, the shared level, pause from either side, the winner and a
// forfeit, and the replay each side keeps of a match. The step timers are stopped and the steps driven by hand, so each case knows which
// step does what; the bytes still travel through real sockets.
#include "common/names.h"
#include "game/store/extras.h"
#include "game/store/feel.h"
#include "game/store/settings.h"
#include "game/window/networkitems.h"
#include "game/window/networkmatch.h"
#include "game/window/replayitems.h"
#include "game/window/window_testsupport.h"
#include "media/eventloop_testsupport.h"
#include "toolkit/rotatelabel.h"
#include "toolkit/timer.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

using namespace brikx;
using namespace brikx::engine;

QString message(GameWindow& w, PlayerId who) { return w.panel(who).messageLabel->text().trimmed(); }

class NetworkWindowTest : public brikx::test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_joinerShell.model = &m_joinerModel;
        m_joiner = m_app->createForm<GameWindow>(m_joinerModel, m_joinerShell);
        showWindow();
        m_joiner->Show();
    }

    GameWindow& host() { return *m_window; }
    GameWindow& joiner() { return *m_joiner; }
    NetworkMatch& match(GameWindow& w) { return w.networkItems().match(); }

    // Hosts on a free port, joins it, and stops both step timers once the match runs.
    void startMatch()
    {
        match(host()).setSeeds(std::pair<std::uint64_t, std::uint64_t>{1, 2});
        QString why;
        ASSERT_TRUE(match(host()).host(0, &why, 0)) << why.toStdString();
        match(joiner()).join(QStringLiteral("127.0.0.1"), match(host()).listeningPort());
        ASSERT_TRUE(test::spinUntil([&] {
            return m_model.session().inProgress() && m_joinerModel.session().inProgress()
                && joiner().game().player(PlayerId::Two).piece.present
                && host().game().player(PlayerId::Two).piece.present;
        }));
        for (GameWindow* w : {&host(), &joiner()})
            w->controller().stepTimer().setEnabled(false);
    }

    // Steps W until its piece lands (at most 30 steps) and lets the other side hear of it.
    void stepToLanding(GameWindow& w)
    {
        for (int i = 0; i < 30; ++i) {
            const auto letter = w.game().player(PlayerId::One).piece.nextLetter;
            const auto y = w.game().player(PlayerId::One).piece.y;
            w.controller().step();
            const PieceState& now = w.game().player(PlayerId::One).piece;
            if (now.y < y || now.nextLetter != letter)
                break;
        }
        settle();
    }
    static void settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 100)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    GameModel m_joinerModel;
    brikx::test::FakeServices m_joinerShell;
    GameWindow* m_joiner = nullptr;
};

TEST_F(NetworkWindowTest, TheItemsComeInExtrasAndWaitForNoGame)
{
    NetworkItems& items = host().networkItems();
    QStringList captions;
    for (const QAction* a : host().extrasMenu->actions())
        if (!a->isSeparator())
            captions << a->text();
    const qsizetype at = captions.indexOf(QStringLiteral("Host a network match..."));
    ASSERT_GE(at, 3) << "after the computer's items";
    EXPECT_EQ(captions.value(at + 1), "Join a network match...");
    EXPECT_TRUE(items.hostItem->isEnabled() && items.joinItem->isEnabled());
    host().onePlayerClick();
    EXPECT_FALSE(items.hostItem->isEnabled() || items.joinItem->isEnabled());
    host().stopClick();

    // The address typed last is offered again, from the Extras subkey.
    items.joinItem->trigger();
    items.joinDialog().addressField->setText(QStringLiteral("localhost:1"));
    items.joinDialog().joinClick();
    ASSERT_TRUE(test::spinUntil([&] { return match(host()).phase() == NetworkMatch::Phase::Idle; }));
    EXPECT_TRUE(test::spinUntil([&] { return items.joinDialog().statusLabel->text().contains("Could not reach"); }))
        << items.joinDialog().statusLabel->text().toStdString();
    EXPECT_EQ(extras::read(names::kNetJoin), "localhost:1");
    EXPECT_EQ(readSetting(names::kNetJoin), "") << "not among the settings key's own values";
    items.joinDialog().reject();
    items.joinItem->trigger();
    EXPECT_EQ(items.joinDialog().addressField->text(), "localhost:1");
    items.joinDialog().addressField->setText(QStringLiteral("desk; rm -rf ~"));
    items.joinDialog().joinClick();
    EXPECT_EQ(match(host()).phase(), NetworkMatch::Phase::Idle) << "nothing but an address goes out";
    items.joinDialog().reject();
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

TEST_F(NetworkWindowTest, TheJoinDialogListsMatchesFoundOnTheLoopback)
{
    // Discovery on a port of this test's own, so that parallel runs do not meet.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 discoveryPort = probe.localPort();
    probe.close();
    QString why;
    ASSERT_TRUE(match(host()).host(0, &why, discoveryPort)) << why.toStdString();
    JoinDialog& dialog = joiner().networkItems().joinDialog();
    dialog.setDiscovery(discoveryPort, {QHostAddress(QHostAddress::LocalHost)});
    joiner().networkItems().joinItem->trigger();
    dialog.addressField->setText(QStringLiteral("typed-by-hand"));
    ASSERT_TRUE(test::spinUntil([&] { return dialog.matchesList->count() == 1; }));
    const QString where = QStringLiteral("127.0.0.1:%1").arg(match(host()).listeningPort());
    EXPECT_TRUE(dialog.matchesList->item(0)->text().contains(where)) << dialog.matchesList->item(0)->text().toStdString();
    EXPECT_EQ(dialog.addressField->text(), "typed-by-hand") << "a match found fills nothing by itself";
    brikx::test::saveScreenshot(dialog.grab().toImage(), "network_join_dialog");

    dialog.matchesList->item(0)->setSelected(true);
    EXPECT_EQ(dialog.addressField->text(), where);
    dialog.joinButton->click();
    ASSERT_TRUE(test::spinUntil([&] { return m_joinerModel.session().inProgress() && m_model.session().inProgress(); }));
    EXPECT_FALSE(dialog.isVisible()) << "the dialog closes once the match runs";
    EXPECT_FALSE(host().networkItems().hostDialog().isVisible());
}

TEST_F(NetworkWindowTest, EachWindowShowsItsOwnWellLeftAndTheOtherRight)
{
    startMatch();
    EXPECT_EQ(m_model.session().mode, PlayMode::Network);
    EXPECT_TRUE(host().game().remoteOpponent());
    // Each side's pieces come from its own seed; the other draws that well as it arrives.
    for (auto [mine, theirs] : {std::pair{&host(), &joiner()}, std::pair{&joiner(), &host()}}) {
        const PieceState& own = mine->game().player(PlayerId::One).piece;
        const PieceState& drawn = theirs->game().player(PlayerId::Two).piece;
        EXPECT_EQ(own.letter, drawn.letter);
        EXPECT_EQ(own.nextLetter, drawn.nextLetter);
        EXPECT_EQ(own.x, drawn.x);
        EXPECT_EQ(own.y, drawn.y);
    }
    // The joiner's arrow keys move the joiner's piece, on both screens; player 2's keys do nothing.
    const PieceState before = joiner().game().player(PlayerId::One).piece;
    brikx::test::pressKey(joiner(), Qt::Key_Left);
    brikx::test::pressKey(joiner(), 0, QStringLiteral("d"));
    settle();
    EXPECT_EQ(joiner().game().player(PlayerId::One).piece.x, before.x - 1);
    EXPECT_EQ(host().game().player(PlayerId::Two).piece.x, before.x - 1);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

TEST_F(NetworkWindowTest, RubbleSentByOneAppearsOnTheOtherAtItsLanding)
{
    startMatch();
    // The host removes four rows at once: the joiner is owed four.
    Player& h = host().game().player(PlayerId::One);
    for (int y = 17; y <= 20; ++y)
        brikx::test::fillRow(h.playfield, y, 1);
    h.piece.letter = 'd';
    h.piece.rotation = 1;
    h.piece.x = 1;
    h.piece.y = 16;
    h.piece.SetShape('d', 1);
    stepToLanding(host());
    EXPECT_EQ(h.lines, 4);
    ASSERT_TRUE(test::spinUntil([&] { return joiner().game().RubbleBalance() == -4; }));

    stepToLanding(joiner());
    const Playfield& own = joiner().game().player(PlayerId::One).playfield;
    const Playfield& drawn = host().game().player(PlayerId::Two).playfield;
    for (int y = 17; y <= 20; ++y) {
        int cells = 0;
        for (int x = 1; x <= 10; ++x) {
            cells += own.occupied(x, y);
            EXPECT_EQ(own.occupied(x, y), drawn.occupied(x, y)) << "cell " << x << ", " << y;
        }
        EXPECT_GE(cells, 9) << "rubble row " << y;
    }
    // The host's well, as the joiner draws it, lost its four rows.
    for (int y = 17; y <= 20; ++y)
        for (int x = 1; x <= 10; ++x)
            EXPECT_EQ(joiner().game().player(PlayerId::Two).playfield.occupied(x, y),
                      h.playfield.occupied(x, y));
    brikx::test::saveScreenshot(brikx::test::snapshot(host()), "network_host_after_rubble");
    brikx::test::saveScreenshot(brikx::test::snapshot(joiner()), "network_joiner_after_rubble");

    // Rows that both remove in the same step of the host's net out: two each, nothing sent. The
    // joiner's come first; the host's bar lands at the host's very next step.
    Player& j = joiner().game().player(PlayerId::One);
    for (Player* p : {&h, &j}) {
        p->playfield.reset();
        for (int y = 19; y <= 20; ++y)
            brikx::test::fillRow(p->playfield, y, 1);
        p->piece.letter = 'd';
        p->piece.rotation = 1;
        p->piece.x = 1;
        p->piece.y = 17;
        p->piece.SetShape('d', 1);
    }
    stepToLanding(joiner());
    stepToLanding(host());
    settle();
    EXPECT_EQ(h.lines, 6);
    EXPECT_EQ(host().game().RubbleBalance(), 0);
    EXPECT_EQ(joiner().game().RubbleBalance(), 0);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

TEST_F(NetworkWindowTest, TheHostRaisesTheSharedLevel)
{
    startMatch();
    host().game().player(PlayerId::One).lines = 12;
    Player& j = joiner().game().player(PlayerId::One);
    j.lines = 7;
    for (int y = 20; y <= 20; ++y)
        brikx::test::fillRow(j.playfield, y, 1);
    j.piece.letter = 'd';
    j.piece.rotation = 1;
    j.piece.x = 1;
    j.piece.y = 16;
    j.piece.SetShape('d', 1);
    stepToLanding(joiner());  // 8 lines: 20 of both together, once the host's step counts them
    host().controller().step();
    ASSERT_TRUE(test::spinUntil([&] { return joiner().game().player(PlayerId::One).level == 2; }));
    EXPECT_EQ(host().game().player(PlayerId::One).level, 2);
    EXPECT_EQ(joiner().controller().stepTimer().interval(), 930);
    EXPECT_EQ(host().controller().stepTimer().interval(), 930);
}

TEST_F(NetworkWindowTest, EitherSidePausesAndContinuesBoth)
{
    startMatch();
    joiner().pauseClick();
    ASSERT_TRUE(test::spinUntil([&] { return m_model.session().state == SessionState::Paused; }));
    EXPECT_EQ(message(host(), PlayerId::One), "PAUSED");
    host().pauseClick();
    ASSERT_TRUE(test::spinUntil([&] { return m_joinerModel.session().state == SessionState::Running; }));
    EXPECT_EQ(m_model.session().state, SessionState::Running);
}

TEST_F(NetworkWindowTest, LeavingTheWindowNeverPausesANetworkMatch)
{
    FeelChoices feel = m_model.feel();
    feel.focusPause = true;
    m_model.setFeel(feel);
    startMatch();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&host(), &deactivate);
    settle();
    EXPECT_EQ(m_model.session().state, SessionState::Running) << "the other side plays on";
    EXPECT_EQ(m_joinerModel.session().state, SessionState::Running);
}

TEST_F(NetworkWindowTest, TheFirstStackAtTheTopLosesOnBothScreens)
{
    startMatch();
    brikx::test::fillRow(joiner().game().player(PlayerId::One).playfield, 1, 1);
    joiner().controller().step();
    ASSERT_TRUE(test::spinUntil([&] { return !m_joinerModel.session().inProgress() && !m_model.session().inProgress(); }));
    EXPECT_EQ(message(host(), PlayerId::One), "YOU WIN!");
    EXPECT_EQ(message(host(), PlayerId::Two), "GAME OVER!");
    EXPECT_EQ(message(joiner(), PlayerId::One), "GAME OVER!");
    EXPECT_EQ(message(joiner(), PlayerId::Two), "YOU WIN!");
    EXPECT_TRUE(test::spinUntil([&] { return match(joiner()).phase() == NetworkMatch::Phase::Idle; }));
    // The host hears of the close in its own time (late on a slow machine, under a sanitizer).
    EXPECT_TRUE(test::spinUntil([&] { return !match(host()).session().connected(); }));
    EXPECT_EQ(joiner().networkItems().noticeBox(), nullptr) << "an ordinary end needs no words";
    brikx::test::saveScreenshot(brikx::test::snapshot(host()), "network_host_wins");
    brikx::test::saveScreenshot(brikx::test::snapshot(joiner()), "network_joiner_loses");
}

TEST_F(NetworkWindowTest, StopOnOneSideIsAWinByForfeitOnTheOther)
{
    startMatch();
    host().stopClick();
    ASSERT_TRUE(test::spinUntil([&] { return !m_joinerModel.session().inProgress(); }));
    EXPECT_EQ(message(joiner(), PlayerId::One), "YOU WIN!");
    QMessageBox* box = joiner().networkItems().noticeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("forfeit")) << box->text().toStdString();
    // Both windows go on as before.
    EXPECT_TRUE(joiner().onePlayerItem->isEnabled());
    EXPECT_TRUE(host().onePlayerItem->isEnabled());
    joiner().onePlayerClick();
    EXPECT_TRUE(m_joinerModel.session().inProgress());
    EXPECT_FALSE(joiner().game().remoteOpponent());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

// A host that says hello and starts the match as the protocol asks, then sends what a test
// gives it: the joiner window must answer each flood at once, with words.
class HostilePeer {
public:
    HostilePeer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_socket = m_server.nextPendingConnection();
            send(net::encode(net::ourHello(net::Role::Host)) + net::encode(net::Start{1, 2, false, 1, 0}));
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    bool connected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
    void send(const std::string& bytes)
    {
        m_socket->write(bytes.data(), qint64(bytes.size()));
        m_socket->flush();
    }

private:
    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
};

std::string times(int n, const net::Message& a, const net::Message& b)
{
    std::string bytes;
    for (int i = 0; i < n; ++i)
        bytes += net::encode(i % 2 ? b : a);
    return bytes;
}

// Floods from a hostile host within the protocol's own limits, each answered at once: the match
// closes with words on screen, the joiner's rubble and its replay stay within their bounds, and
// the window goes on as before.
TEST_F(NetworkWindowTest, AHostilePeersFloodClosesTheMatchWithWords)
{
    struct Case {
        const char* what;
        std::string flood;
        const char* words;        // in the notice shown
        std::size_t mostFrames;   // kept in the replay
    };
    const Case cases[] = {
        {"a million rows of rubble", times(4000, net::Rubble{255}, net::Rubble{255}), "more rubble", 10},
        {"pauses and continues faster than any person", times(10'000, net::Pause{}, net::Continue{}),
         "faster than any person", std::size_t(net::kMaxPauseChanges) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostilePeer peer;
        match(joiner()).join(QStringLiteral("127.0.0.1"), peer.port());
        ASSERT_TRUE(test::spinUntil([&] { return peer.connected() && m_joinerModel.session().inProgress(); }));
        joiner().controller().stepTimer().setEnabled(false);
        peer.send(c.flood);
        ASSERT_TRUE(test::spinUntil([&] { return !m_joinerModel.session().inProgress(); }));
        QMessageBox* box = joiner().networkItems().noticeBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(QString::fromLatin1(c.words))) << box->text().toStdString();
        brikx::test::saveScreenshot(brikx::test::snapshot(joiner()), "network_hostile_flood");
        box->close();
        EXPECT_GE(joiner().game().RubbleBalance(), -kMaxRubbleOwed);
        const auto& kept = joiner().replayItems().lastGame();
        ASSERT_TRUE(kept);
        EXPECT_LE(kept->frames.size(), c.mostFrames);
        std::string error;
        EXPECT_TRUE(readReplay(writeReplay(*kept), error)) << error;
        EXPECT_EQ(match(joiner()).phase(), NetworkMatch::Phase::Idle);
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

// Enter in the port field listens, as Listen does, and so does every later Listen, after a
// match played to its end: a real joiner reaches the port each time.
TEST_F(NetworkWindowTest, TheHostDialogListensOnEnterAndAfterAFinishedMatch)
{
    NetworkItems& items = host().networkItems();
    HostDialog& dialog = items.hostDialog();
    match(host()).setSeeds(std::pair<std::uint64_t, std::uint64_t>{1, 2});
    const auto freePort = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    };
    const auto reachable = [](quint16 port) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        const bool reached = test::spinUntil([&] { return probe.state() == QAbstractSocket::ConnectedState; }, 2000);
        probe.abort();
        return reached;
    };

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "Enter in the field" : "Listen after a finished match");
        items.hostItem->trigger();
        ASSERT_TRUE(dialog.isVisible());
        const quint16 port = freePort();
        dialog.portField->setText(QString::number(port));
        ASSERT_TRUE(dialog.listenButton->isEnabled() && dialog.portField->isEnabled());
        if (round == 0)
            brikx::test::pressKey(*dialog.portField, Qt::Key_Return);
        else
            dialog.listenButton->click();
        EXPECT_TRUE(dialog.isVisible()) << dialog.statusLabel->text().toStdString();
        ASSERT_EQ(match(host()).phase(), NetworkMatch::Phase::Hosting) << dialog.statusLabel->text().toStdString();
        EXPECT_EQ(match(host()).listeningPort(), port);
        // A second Enter while it waits changes nothing.
        brikx::test::pressKey(dialog, Qt::Key_Return);
        EXPECT_EQ(match(host()).phase(), NetworkMatch::Phase::Hosting);

        match(joiner()).join(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(test::spinUntil([&] { return m_model.session().inProgress() && m_joinerModel.session().inProgress(); }));
        EXPECT_FALSE(dialog.isVisible()) << "it closes when the match starts";
        for (GameWindow* w : {&host(), &joiner()})
            w->controller().stepTimer().setEnabled(false);
        brikx::test::fillRow(joiner().game().player(PlayerId::One).playfield, 1, 1);
        joiner().controller().step();
        ASSERT_TRUE(test::spinUntil([&] { return !m_joinerModel.session().inProgress() && !m_model.session().inProgress(); }));
        ASSERT_TRUE(test::spinUntil([&] { return !match(host()).session().connected(); }));
    }
    // And the port of the last round is free again, but a new Listen takes it.
    items.hostItem->trigger();
    dialog.listenButton->click();
    ASSERT_EQ(match(host()).phase(), NetworkMatch::Phase::Hosting);
    EXPECT_TRUE(reachable(match(host()).listeningPort()));
    dialog.cancelButton->click();
    EXPECT_EQ(match(host()).phase(), NetworkMatch::Phase::Idle);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

// A side that stops hearing the other cannot tell which one stalled: whether the line goes
// silent (the side that notices) or closes (the stalled side, once it wakes to find it closed),
// the match ends with "connection lost", no "YOU WIN!" and no win kept in the replay.
TEST_F(NetworkWindowTest, ALostConnectionEndsTheMatchWithNoWinnerEitherWay)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "the other side falls silent" : "the other side's connection closes");
        match(host()).setSeeds(std::pair<std::uint64_t, std::uint64_t>{1, 2});
        QString why;
        ASSERT_TRUE(match(host()).host(0, &why, 0)) << why.toStdString();
        // The other side: a joiner that says hello and then nothing more.
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, match(host()).listeningPort());
        ASSERT_TRUE(test::spinUntil([&] { return peer.state() == QAbstractSocket::ConnectedState; }));
        const std::string hello = net::encode(net::ourHello(net::Role::Joiner));
        peer.write(hello.data(), qint64(hello.size()));
        ASSERT_TRUE(test::spinUntil([&] { return m_model.session().inProgress(); }));
        host().controller().stepTimer().setEnabled(false);
        host().controller().step();
        if (!silent)
            peer.abort();
        ASSERT_TRUE(test::spinUntil([&] { return !m_model.session().inProgress(); }, net::kSilenceMs + 3000));

        QMessageBox* box = host().networkItems().noticeBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().startsWith("Connection lost.")) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains("no winner")) << box->text().toStdString();
        EXPECT_FALSE(box->text().contains("win by forfeit")) << box->text().toStdString();
        EXPECT_NE(message(host(), PlayerId::One), "YOU WIN!");
        EXPECT_NE(message(host(), PlayerId::Two), "YOU WIN!");
        EXPECT_FALSE(match(host()).session().connected());

        // The replay kept ends where the recording does, with nobody winning there either.
        const auto& kept = host().replayItems().lastGame();
        ASSERT_TRUE(kept.has_value());
        for (ReplayFrames::Walk walk(kept->frames); !walk.done(); walk.next())
            EXPECT_NE(walk.frame().bytes.front(), std::uint8_t(net::MessageType::Leave));
        host().replayItems().play(*kept);
        host().controller().stepTimer().setEnabled(false);
        while (m_model.session().inProgress() && host().controller().stepsSinceStart() < 1000)
            host().controller().step();
        EXPECT_FALSE(m_model.session().inProgress());
        EXPECT_NE(message(host(), PlayerId::One), "YOU WIN!");
        box->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

// Only frames that change the match are kept: a pause while paused, a continue while running.
TEST_F(NetworkWindowTest, PausesThatChangeNothingAreNotKept)
{
    HostilePeer peer;
    match(joiner()).join(QStringLiteral("127.0.0.1"), peer.port());
    ASSERT_TRUE(test::spinUntil([&] { return peer.connected() && m_joinerModel.session().inProgress(); }));
    joiner().controller().stepTimer().setEnabled(false);
    peer.send(net::encode(net::Continue{}) + net::encode(net::Pause{}) + net::encode(net::Pause{})
              + net::encode(net::Pause{}) + net::encode(net::Continue{}) + net::encode(net::Leave{}));
    ASSERT_TRUE(test::spinUntil([&] { return !m_joinerModel.session().inProgress(); }));
    const auto& kept = joiner().replayItems().lastGame();
    ASSERT_TRUE(kept);
    std::vector<unsigned char> types;
    for (ReplayFrames::Walk walk(kept->frames); !walk.done(); walk.next())
        types.push_back(walk.frame().bytes[0]);
    EXPECT_EQ(types, (std::vector<unsigned char>{0x20, 0x21, 0x23}));
}

// Whichever side ends the match, and however, the other side's steps taken before it heard of
// the end still reach the side that ended it: both windows show the same final counters.
TEST_F(NetworkWindowTest, BothWindowsShowTheSameFinalCountersWhoeverEndsTheMatch)
{
    enum class End { HostTopsOut, JoinerTopsOut, HostStops, JoinerStops };
    for (const End end : {End::HostTopsOut, End::JoinerTopsOut, End::HostStops, End::JoinerStops}) {
        SCOPED_TRACE(int(end));
        startMatch();
        for (int i = 0; i < 5; ++i) {
            host().controller().step();
            joiner().controller().step();
            QApplication::processEvents();
        }
        settle();
        const bool hostEnds = end == End::HostTopsOut || end == End::HostStops;
        GameWindow& ender = hostEnds ? host() : joiner();
        GameWindow& other = hostEnds ? joiner() : host();
        if (end == End::HostTopsOut || end == End::JoinerTopsOut) {
            brikx::test::fillRow(ender.game().player(PlayerId::One).playfield, 1, 1);
            ender.controller().step();
        } else {
            ender.stopClick();
        }
        // The other side plays on for a step before the end reaches it.
        other.controller().step();
        other.controller().step();
        ASSERT_TRUE(test::spinUntil([&] { return !m_model.session().inProgress() && !m_joinerModel.session().inProgress(); }));
        ASSERT_TRUE(test::spinUntil([&] { return !match(host()).session().connected() && !match(joiner()).session().connected(); }));

        for (auto [mine, theirs] : {std::pair{&host(), &joiner()}, std::pair{&joiner(), &host()}}) {
            const Player& own = mine->game().player(PlayerId::One);
            const Player& shown = theirs->game().player(PlayerId::Two);
            EXPECT_EQ(shown.score, own.score);
            EXPECT_EQ(shown.lines, own.lines);
            EXPECT_EQ(shown.level, own.level);
            EXPECT_EQ(theirs->panel(PlayerId::Two).scoreLabel->text(), mine->panel(PlayerId::One).scoreLabel->text());
        }
        if (QMessageBox* box = host().networkItems().noticeBox())
            box->close();
        if (QMessageBox* box = joiner().networkItems().noticeBox())
            box->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

}  // namespace

namespace {

// What a window shows at the end of a match: its steps, both counters, both wells, the messages.
struct MatchEnd {
    std::int64_t steps = 0;
    std::int64_t score[2] = {0, 0};
    std::int64_t lines[2] = {0, 0};
    std::vector<bool> cells;
    QString messages;
    bool operator==(const MatchEnd&) const = default;
};

MatchEnd endOf(GameWindow& w)
{
    MatchEnd end;
    end.steps = w.controller().stepsSinceStart();
    for (PlayerId who : {PlayerId::One, PlayerId::Two}) {
        const Player& p = w.game().player(who);
        end.score[who == PlayerId::Two] = p.score;
        end.lines[who == PlayerId::Two] = p.lines;
        for (int y = 0; y <= 20; ++y)
            for (int x = 1; x <= 10; ++x)
                end.cells.push_back(p.playfield.occupied(x, y));
        end.messages += message(w, who) + u'|';
    }
    return end;
}

TEST_F(NetworkWindowTest, EachSideReplaysTheMatchItKeptToTheSameEnd)
{
    startMatch();
    // Both play: pieces sent left and right and dropped, steps of the two machines interleaved,
    // the frames read between them as they come (rubble and the shared level come with them).
    bool topped[2] = {false, false};
    GameWindow* sides[2] = {&host(), &joiner()};
    auto session = [&](GameWindow* w) -> const Session& { return (w == &host() ? m_model : m_joinerModel).session(); };
    for (int i = 0; i < 2; ++i)
        sides[i]->controller().addStepDoneListener([&topped, i](const StepResult& r) { topped[i] |= r.toppedOut; });
    const KeyAction moves[] = {KeyAction::Left, KeyAction::Right, KeyAction::Turn, KeyAction::TurnBack};
    int turn = 0;
    while ((m_model.session().inProgress() || m_joinerModel.session().inProgress()) && turn < 3000) {
        ++turn;
        for (int i = 0; i < 2; ++i) {
            GameWindow& w = *sides[i];
            if (topped[i] || !session(&w).inProgress())
                continue;
            if ((turn + i) % 7 == 0)
                w.controller().act({PlayerId::One, KeyAction::HardDrop});
            else if ((turn * (i + 2)) % 3 == 0)
                w.controller().act({PlayerId::One, moves[(turn / 3 + i) % 4]});
            w.controller().step();
            QApplication::processEvents();
        }
    }
    ASSERT_TRUE(test::spinUntil([&] { return !m_model.session().inProgress() && !m_joinerModel.session().inProgress(); }));
    settle();

    for (GameWindow* w : sides) {
        SCOPED_TRACE(w == &host() ? "host" : "joiner");
        const MatchEnd played = endOf(*w);
        const auto& kept = w->replayItems().lastGame();
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->players, ReplayPlayers::Network);
        EXPECT_EQ(kept->side, w == &joiner() ? 1 : 0);
        EXPECT_FALSE(kept->frames.empty());
        EXPECT_EQ(kept->score[0], played.score[0]);

        // Through the file and back, then played with no network.
        std::string error;
        const auto read = readReplay(writeReplay(*kept), error);
        ASSERT_TRUE(read) << error;
        ASSERT_TRUE(*read == *kept);
        w->replayItems().play(*read);
        ASSERT_TRUE(session(w).inProgress());
        EXPECT_FALSE(match(*w).session().connected());
        w->controller().stepTimer().setEnabled(false);
        while (session(w).inProgress() && w->controller().stepsSinceStart() < 20000)
            w->controller().step();
        EXPECT_EQ(endOf(*w), played) << played.messages.toStdString() << " / " << endOf(*w).messages.toStdString();
        EXPECT_EQ(w->networkItems().noticeBox(), nullptr);
        brikx::test::saveScreenshot(brikx::test::snapshot(*w),
                                    w == &host() ? "network_replay_host_end" : "network_replay_joiner_end");
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();

    // A recorded frame that no match sends is refused before anything starts.
    Replay bad = *host().replayItems().lastGame();
    bad.frames.clear();
    bad.frames.push(0, 0, {0x03});  // a start, with no body
    EXPECT_THROW(host().replayItems().play(bad), Exception);
    EXPECT_FALSE(m_model.session().inProgress());
}

}  // namespace
