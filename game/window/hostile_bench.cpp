// What each known attack on the network match, the replay files and the kept values costs the
// game window that receives it, on a real X server: the process's CPU time (user + system)
// from the first hostile byte until the window has answered, the resident memory it grew by,
// how far its peak rose, and whether the window still plays afterwards (a one-player game of 200
// steps right after). The hostile peers live in this process and send what they send in one
// write, so their share is in the figures too: the figures are upper bounds.
//   hostile_bench   (the bench script runs it under Xvfb with openbox)
//
// The attacks, as they were found:
//  1 a host sends a million Rubble(255) frames; also a replay of 2,000,000 such frames
//  2 a host sends 30 MB of Pause frames (the recording grew without bound)
//  3 a client takes the joiner's place and sends only heartbeats
//  4 60,000 forged discovery answers reach the join dialog
//  5 a Pause/Continue flood during a match
//  6 a replay of 10,000,000 turns at step 0 (50 MB); one of 2,000,000 Pause frames (20 MB)
//  7 two kept replays of 250 MB each under Scores\Replays, then High Scores opens (the hive's
//    first format kept whole values in its index, so every look-up that passed them loaded
//    them; the window itself reads neither)
//  8 Extras values with keys bound twice, to F2 and F11, and a repeat every millisecond
#include "game/store/store_testsupport.h"
#include "game/net/discovery.h"
#include "game/rules/replay.h"
#include "game/store/extras.h"
#include "game/store/feel.h"
#include "game/store/highscores.h"
#include "game/store/scorereplays.h"
#include "game/window/bench_support.h"
#include "game/window/gamewindow.h"
#include "game/window/highscoreswindow.h"
#include "game/window/networkitems.h"
#include "game/window/networkmatch.h"
#include "game/window/replayitems.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/winpath.h"
#include "toolkit/application.h"
#include "toolkit/timer.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace brikx;
using namespace brikx::engine;
using namespace brikx::engine::bench;

double residentMb()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs the event loop until DONE holds, at most MS.
bool pumpUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; !done() && waited < ms; waited += 10)
        pump(10);
    return done();
}

class Bench {
public:
    Bench(GameWindow& window, GameModel& model) : m_window(window), m_model(model) {}

    // Runs ATTACK, which returns what the window said or did, and prints its figures.
    void measure(const char* name, const std::function<std::string()>& attack)
    {
        pump(50);
        const double cpu0 = cpuSeconds();
        const double rss0 = residentMb();
        const double peak0 = peakMb();
        const std::string answer = attack();
        const double cpu = cpuSeconds() - cpu0;
        const double rss = residentMb() - rss0;
        const double peak = peakMb() - peak0;
        closeNotices();
        const bool usable = stillPlays();
        std::printf("%-44s cpu %6.3f s  resident %+7.1f MB  peak %+7.1f MB  %s  %s\n", name, cpu, rss, peak,
                    cpu <= 0.5 && rss <= 64 && peak <= 64 && usable ? "ok  " : "OVER", answer.c_str());
        std::fflush(stdout);
        if (!usable)
            std::printf("    the window no longer plays\n");
    }

    std::string notice()
    {
        QMessageBox* box = m_window.networkItems().noticeBox();
        return box ? box->text().toStdString() : std::string("(no words)");
    }

private:
    void closeNotices()
    {
        if (QMessageBox* box = m_window.networkItems().noticeBox())
            box->close();
        pump(20);
    }

    bool stillPlays()
    {
        if (m_model.session().inProgress())
            m_window.controller().stop();
        m_window.onePlayerClick();
        m_window.controller().stepTimer().setEnabled(false);
        for (int i = 0; i < 200 && m_model.session().inProgress(); ++i)
            m_window.controller().step();
        const bool played = m_window.controller().stepsSinceStart() > 0;
        if (m_model.session().inProgress())
            m_window.controller().stop();
        pump(20);
        return played;
    }

    GameWindow& m_window;
    GameModel& m_model;
};

// A host that says hello and starts the match, then sends FLOOD.
class HostilePeer {
public:
    HostilePeer() { m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    bool accept()
    {
        if (!pumpUntil([&] { return m_server.hasPendingConnections(); }, 3000))
            return false;
        m_socket = m_server.nextPendingConnection();
        send(net::encode(net::ourHello(net::Role::Host)) + net::encode(net::Start{1, 2, false, 1, 0}));
        return true;
    }
    void send(const std::string& bytes)
    {
        m_socket->write(bytes.data(), qint64(bytes.size()));
    }
    // Sends FLOOD as fast as the other side reads it, a piece at a time (so that the bytes held
    // here stay small), until DONE holds or all is sent; the rest is never sent.
    void flood(const std::string& flood, const std::function<bool()>& done)
    {
        constexpr std::size_t kPiece = 256 * 1024;
        std::size_t at = 0;
        for (int waited = 0; !done() && waited < 20000; ++waited) {
            if (at < flood.size() && m_socket->state() == QAbstractSocket::ConnectedState
                && m_socket->bytesToWrite() < qint64(kPiece)) {
                const std::size_t n = std::min(kPiece, flood.size() - at);
                m_socket->write(flood.data() + at, qint64(n));
                at += n;
            }
            pump(1);
        }
    }

private:
    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
};

std::string repeated(std::size_t count, const net::Message& a, const net::Message& b)
{
    const std::string one = net::encode(a), two = net::encode(b);
    std::string bytes;
    bytes.reserve(count * one.size());
    for (std::size_t i = 0; i < count; ++i)
        bytes += i % 2 ? two : one;
    return bytes;
}

// A flood from a hostile host during a match, until the joiner window has closed the match.
std::string hostFlood(GameWindow& window, GameModel& model, Bench& bench, const std::string& flood)
{
    HostilePeer peer;
    NetworkMatch& match = window.networkItems().match();
    match.join(QStringLiteral("127.0.0.1"), peer.port());
    if (!peer.accept() || !pumpUntil([&] { return model.session().inProgress(); }, 3000))
        return "the match did not start";
    peer.flood(flood, [&] { return match.phase() == NetworkMatch::Phase::Idle; });
    // The next landing takes whatever rubble is owed.
    window.controller().stepTimer().setEnabled(false);
    const std::string words = bench.notice();
    const auto& kept = window.replayItems().lastGame();
    return words + (kept ? " [" + std::to_string(kept->frames.size()) + " frames kept]" : "");
}

std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::string path = "/tmp/brikx-hostile-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::string openReplay(GameWindow& window, GameModel& model, const std::string& path)
{
    std::string said;
    try {
        window.replayItems().openFrom(winpath::fromHost(path));
        window.controller().stepTimer().setEnabled(false);
        // Played through to its end, at most 20,000 steps.
        for (int i = 0; i < 20000 && model.session().inProgress(); ++i)
            window.controller().step();
        said = "played through: " + std::to_string(window.controller().stepsSinceStart()) + " steps, "
               + std::to_string(window.game().player(PlayerId::One).playfield.occupied(1, 20) ? 1 : 0) + " rubble";
        if (model.session().inProgress())
            window.controller().stop();
    } catch (const std::exception& e) {
        said = e.what();
    }
    std::remove(path.c_str());
    return said;
}

}  // namespace

int main(int argc, char** argv)
{
    Application app(argc, argv);
    app.setTitle("BRIKX hostile bench");
    storeSettings();
    GameModel model;
    SilentServices services(model);
    auto* window = app.createForm<GameWindow>(model, services);
    window->Show();
    pump(300);
    Bench bench(*window, model);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("attack                                       receiver's cost (aims: 0.5 s, 64 MB)\n");

    // Every hostile input is made before its measure: only the receiver's work is counted.
    const std::string rubbleFlood = repeated(1'000'000, net::Rubble{255}, net::Rubble{255});
    bench.measure("1 a million Rubble(255) frames", [&] { return hostFlood(*window, model, bench, rubbleFlood); });
    std::string path;
    {
        Replay r;
        r.players = ReplayPlayers::Network;
        r.twoPlayers = true;
        r.side = 1;
        r.steps = 40;
        const std::string frame = net::encode(net::Rubble{255}).substr(2);
        for (int i = 0; i < 2'000'000; ++i)
            r.frames.push(0, 0, {reinterpret_cast<const unsigned char*>(frame.data()), frame.size()});
        path = writeFile("rubble.brp", writeReplay(r));
    }
    bench.measure("1 a replay of 2,000,000 Rubble(255) frames", [&] { return openReplay(*window, model, path); });
    const std::string pauseFlood = repeated(10'000'000, net::Pause{}, net::Pause{});
    bench.measure("2 30 MB of Pause frames", [&] { return hostFlood(*window, model, bench, pauseFlood); });
    bench.measure("3 a client with heartbeats but no hello", [&] {
        NetworkMatch& match = window->networkItems().match();
        QString why;
        if (!match.host(0, &why, 0))
            return why.toStdString();
        QTcpSocket squatter;
        squatter.connectToHost(QStringLiteral("127.0.0.1"), match.listeningPort());
        int beats = 0;
        QString turnedAway;
        window->networkItems().match().onJoinerTurnedAway = [&](const QString& text) { turnedAway = text; };
        while (turnedAway.isEmpty() && beats < 60) {
            const std::string beat = net::encode(net::Heartbeat{});
            squatter.write(beat.data(), qint64(beat.size()));
            pump(100);
            ++beats;
        }
        // A real joiner gets in now.
        net::NetSession joiner;
        bool ready = false;
        joiner.onPeerReady = [&] { ready = true; };
        joiner.join(QStringLiteral("127.0.0.1"), match.listeningPort());
        pumpUntil([&] { return ready; }, 3000);
        joiner.close();
        match.cancel();
        window->networkItems().match().onJoinerTurnedAway = nullptr;
        return turnedAway.toStdString() + " [after " + std::to_string(beats) + " heartbeats; the next joiner "
               + (ready ? "got in]" : "did NOT get in]");
    });
    bench.measure("4 60,000 forged discovery answers", [&] {
        net::DiscoveryFinder finder(1, {QHostAddress(QHostAddress::LocalHost)});
        int listed = 0;
        finder.onFound = [&](const net::DiscoveryFinder::Match&) { ++listed; };
        for (int i = 0; i < 60'000; ++i)
            finder.take(net::encodeAnnounce(net::Announce{net::kProtocolVersion, quint16(1 + i % 60000),
                                                          i % 2 ? finder.nonce() : ~finder.nonce(), "forged"}),
                        QHostAddress(quint32(0x0A000000u + std::uint32_t(i))), 24681);
        return std::to_string(listed) + " listed";
    });
    const std::string pauseContinue = repeated(333'333, net::Pause{}, net::Continue{});
    bench.measure("5 Pause/Continue flood (1 MB)", [&] { return hostFlood(*window, model, bench, pauseContinue); });
    {
        Replay r;
        r.steps = 1;
        r.actions.assign(10'000'000, {0, {PlayerId::One, KeyAction::Turn}});
        path = writeFile("turns.brp", writeReplay(r));
    }
    bench.measure("6 a replay of 10,000,000 turns at step 0", [&] { return openReplay(*window, model, path); });
    {
        Replay r;
        r.players = ReplayPlayers::Network;
        r.twoPlayers = true;
        r.steps = 40;
        for (int i = 0; i < 2'000'000; ++i)
            r.frames.push(0, 0, {0x20});
        path = writeFile("pauses.brp", writeReplay(r));
    }
    bench.measure("6 a replay of 2,000,000 Pause frames", [&] { return openReplay(*window, model, path); });
    bench.measure("8 hostile Extras values, loaded", [&] {
        brikx::test::setExtrasValue("keys1", "k1000031,k100003a,k1000012,k1000012,k1000011,k20");
        brikx::test::setExtrasValue("repeatrate", "1");
        const FeelChoices loaded = brikx::test::storedFeel();
        const Controls defaults = defaultControls();
        const bool fixed = loaded.controls.keys[0][kTurnAction] == defaults.keys[0][kTurnAction]
                           && loaded.controls.keys[0][kRightAction] == defaults.keys[0][kRightAction]
                           && loaded.controls.keys[0][kDownAction] == defaults.keys[0][kDownAction]
                           && loaded.repeatRateMs == FeelChoices{}.repeatRateMs;
        return std::string(fixed ? "each refused binding back at its default" : "a refused binding LOADED");
    });
    {
        // Two values larger than any replay file, kept with two entries of the table.
        const highscores::Entry a{"Ann", 900, 3, 30, "2026-01-02"}, b{"Bob", 800, 2, 20, "2026-01-03"};
        brikx::test::storeScores({a, b});
        {
            std::vector<unsigned char> huge(250u << 20, 0x5A);
            Registry reg;
            reg.setRootKey(RootKey::LocalMachine);
            reg.openKey(std::string(names::kScoresKey) + "\\Replays", true);
            reg.writeBinary(brikx::test::storedScoreReplayName(a), huge);
            reg.writeBinary(brikx::test::storedScoreReplayName(b), huge);
        }
        bench.measure("7 two kept replays of 250 MB, High Scores", [&] {
            window->highScoresWindow().setTable(brikx::test::storedScores());
            window->highScoresWindow().show();
            pump(50);
            const bool offered = window->highScoresWindow().watchButton(0)->isVisible()
                                 || window->highScoresWindow().watchButton(1)->isVisible();
            window->highScoresWindow().hide();
            return std::string(offered ? "Watch offered" : "no Watch offered: neither is read");
        });
        // Gone again, so as not to leave 500 MB in the bench's hive.
        Registry reg;
        reg.setRootKey(RootKey::LocalMachine);
        reg.openKey(std::string(names::kScoresKey) + "\\Replays", false);
        reg.deleteValue(brikx::test::storedScoreReplayName(a));
        reg.deleteValue(brikx::test::storedScoreReplayName(b));
    }
    return 0;
}
