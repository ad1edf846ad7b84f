// What a network match costs and how fast the other well follows, with two game windows in two
// processes on one display, over the loopback:
// - the other's well on screen after a move: from the joiner's move of its piece to the host's
//   paint of its picture of that well (both read the same monotonic clock);
// - the share of a core each program uses during the match (user + system time over wall time);
// - with a relay in between that holds every byte 150 ms each way: the same figures, and the
//   joiner's own piece: from its move to its paint, and how late its steps come.
// The joiner moves its piece right and back four times a second; nobody else presses anything.
//   net_bench [SECONDS]   (default 15 a run; the bench script runs it under Xvfb with openbox)
#include "game/store/gamemodel.h"
#include "game/window/bench_support.h"
#include "game/window/gamewindow.h"
#include "game/window/networkitems.h"
#include "game/window/networkmatch.h"
#include "game/window/playfieldview.h"
#include "toolkit/application.h"
#include "toolkit/timer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace brikx;
using namespace brikx::engine;
using namespace brikx::engine::bench;

constexpr int kRelayDelayMs = 150;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Times the end of every paint of a well, with the column of the piece it showed.
class PaintClock : public QObject {
public:
    PaintClock(GameWindow& window, PlayerId who, const char* tag) : m_window(window), m_who(who), m_tag(tag)
    {
        window.well(who).installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_busy)
            return false;
        m_busy = true;
        watched->event(event);  // QObject::event is public, and the call is virtual
        m_busy = false;
        std::printf("%s %d %lld\n", m_tag, m_window.game().player(m_who).piece.x, (long long)nowNs());
        return true;
    }

private:
    GameWindow& m_window;
    PlayerId m_who;
    const char* m_tag;
    bool m_busy = false;
};

// One side of the match: hosts on PORT or joins it, plays for SECONDS once the match runs, and
// prints what it saw, one fact a line.
int playSide(int argc, char** argv, bool hosting, quint16 port, int seconds)
{
    Application app(argc, argv);
    app.setTitle("BRIKX net bench");
    storeSettings();
    GameModel model;
    SilentServices services(model);
    auto* window = app.createForm<GameWindow>(model, services);
    window->Show();
    if (!hosting)
        window->move(660, 0);
    pump(300);
    NetworkMatch& match = window->networkItems().match();
    if (hosting) {
        QString why;
        if (!match.host(port, &why, 0)) {
            std::fprintf(stderr, "host: %s\n", qPrintable(why));
            return 1;
        }
    } else {
        match.join(QStringLiteral("127.0.0.1"), port);
    }
    for (int i = 0; i < 1000 && match.phase() != NetworkMatch::Phase::Playing; ++i)
        pump(10);
    if (match.phase() != NetworkMatch::Phase::Playing) {
        std::fprintf(stderr, "%s: the match did not start\n", hosting ? "host" : "joiner");
        return 1;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PaintClock other(*window, PlayerId::Two, "other");
    PaintClock own(*window, PlayerId::One, "own");
    std::int64_t expected = 0;
    std::int64_t worstLate = 0;
    QObject::connect(&window->controller().stepTimer(), &Timer::timer, [&] {
        const std::int64_t now = nowNs();
        if (expected != 0)
            worstLate = std::max(worstLate, now - expected);
        expected = now + std::int64_t(window->controller().stepTimer().interval()) * 1000000;
    });
    QTimer mover;
    mover.setTimerType(Qt::PreciseTimer);
    bool right = true;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        const Player& p = window->game().player(PlayerId::One);
        const int from = p.piece.x;
        const std::int64_t at = nowNs();
        window->controller().act({PlayerId::One, right ? KeyAction::Right : KeyAction::Left});
        if (right && p.piece.x == from + 1)
            std::printf("move %d %lld\n", p.piece.x, (long long)at);
        right = !right;
    });
    if (!hosting)
        mover.start(250);
    pump(1000);
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = cpuSeconds();
    pump(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    mover.stop();
    std::printf("cpu %.3f\n", 100.0 * cpu / wall);
    std::printf("late %.1f\n", worstLate / 1e6);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);
    match.session().onFailed = nullptr;
    return 0;
}

// Holds every byte DELAY ms each way between the joiner and the host.
class Relay : public QObject {
public:
    Relay(quint16 hostPort, int delayMs) : m_hostPort(hostPort), m_delay(delayMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* joiner = m_server.nextPendingConnection();
            auto* host = new QTcpSocket(this);
            host->connectToHost(QHostAddress::LocalHost, m_hostPort);
            forward(joiner, host);
            forward(host, joiner);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void forward(QTcpSocket* from, QTcpSocket* to)
    {
        connect(from, &QTcpSocket::readyRead, this, [this, from, to] {
            const QByteArray bytes = from->readAll();
            QTimer::singleShot(m_delay, Qt::PreciseTimer, to, [to, bytes] { to->write(bytes); });
        });
        connect(from, &QTcpSocket::disconnected, this, [this, to] {
            QTimer::singleShot(m_delay, Qt::PreciseTimer, to, [to] { to->disconnectFromHost(); });
        });
    }

    QTcpServer m_server;
    quint16 m_hostPort;
    int m_delay;
};

struct SideReport {
    std::vector<std::pair<int, std::int64_t>> moves, ownPaints, otherPaints;
    double cpu = -1;
    double late = 0;
    std::string platform;
};

SideReport parse(const QByteArray& out)
{
    SideReport r;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3 && (f[0] == "move" || f[0] == "own" || f[0] == "other")) {
            auto& list = f[0] == "move" ? r.moves : f[0] == "own" ? r.ownPaints : r.otherPaints;
            list.emplace_back(f[1].toInt(), f[2].toLongLong());
        } else if (f.size() == 2 && f[0] == "cpu") {
            r.cpu = f[1].toDouble();
        } else if (f.size() == 2 && f[0] == "late") {
            r.late = f[1].toDouble();
        } else if (f.size() == 2 && f[0] == "platform") {
            r.platform = f[1].toStdString();
        }
    }
    return r;
}

// For each move, the first paint after it that shows the piece in its new column, in ms.
std::vector<double> delays(const std::vector<std::pair<int, std::int64_t>>& moves,
                           const std::vector<std::pair<int, std::int64_t>>& paints)
{
    std::vector<double> out;
    for (const auto& move : moves) {
        const int x = move.first;
        const std::int64_t at = move.second;
        const auto paint = std::find_if(paints.begin(), paints.end(),
                                        [&](const auto& p) { return p.second >= at && p.first == x; });
        if (paint != paints.end())
            out.push_back((paint->second - at) / 1e6);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string summary(const std::vector<double>& ms)
{
    if (ms.empty())
        return "no moves seen";
    char text[160];
    std::snprintf(text, sizeof text, "median %.1f ms, 95th %.1f ms, max %.1f ms (%zu moves)", ms[ms.size() / 2],
                  ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back(), ms.size());
    return text;
}

// Runs a host and a joiner (through a relay of DELAY ms each way when DELAY > 0).
bool run(const QString& self, int seconds, int delayMs)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();

    auto side = [&](const char* role, quint16 to) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        char prefix[] = "/tmp/brikx-netbench.XXXXXX";
        env.insert(QStringLiteral("BRIKX_PREFIX"), QString::fromLatin1(mkdtemp(prefix)));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(self, {QStringLiteral("side"), QString::fromLatin1(role), QString::number(to), QString::number(seconds)});
        return p;
    };
    QProcess* host = side("host", port);
    pump(800);
    std::unique_ptr<Relay> relay;
    quint16 joinPort = port;
    if (delayMs > 0) {
        relay = std::make_unique<Relay>(port, delayMs);
        joinPort = relay->port();
    }
    QProcess* joiner = side("join", joinPort);
    for (int i = 0; i < (seconds + 30) * 10 && (host->state() != QProcess::NotRunning || joiner->state() != QProcess::NotRunning); ++i)
        pump(100);
    const SideReport h = parse(host->readAllStandardOutput());
    const SideReport j = parse(joiner->readAllStandardOutput());
    delete host;
    delete joiner;
    std::system("rm -rf /tmp/brikx-netbench.*");
    if (h.cpu < 0 || j.cpu < 0) {
        std::printf("the match did not run\n");
        return false;
    }
    const char* how = delayMs > 0 ? "with 150 ms each way" : "loopback";
    std::printf("%s: the other's well on screen after a move: %s\n", how, summary(delays(j.moves, h.otherPaints)).c_str());
    std::printf("%s: own piece on screen after a move: %s\n", how, summary(delays(j.moves, j.ownPaints)).c_str());
    std::printf("%s: a step came at most %.1f ms late on the joiner, %.1f ms on the host\n", how, j.late, h.late);
    std::printf("%s: CPU during the match: host %.2f %%, joiner %.2f %% of a core over %d s [%s]\n", how, h.cpu, j.cpu,
                seconds, h.platform.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::string(argv[1]) == "side") {
        const bool hosting = std::string(argv[2]) == "host";
        return playSide(argc, argv, hosting, quint16(std::atoi(argv[3])), std::atoi(argv[4]));
    }
    const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const bool ok = run(self, seconds, 0) && run(self, seconds, kRelayDelayMs);
    return ok ? 0 : 1;
}
