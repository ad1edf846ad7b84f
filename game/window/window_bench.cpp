// What the game window costs while a game plays by itself: the share of one core the process
// uses (user + system time over wall time) during a one-player game at level 1 (1000 ms steps)
// and at level 15 (20 ms steps), at level 1 again in full screen (the scene scaled to the
// screen), and during a match against the computer at Hard (the person pressing nothing), music
// and sound off, no keys. A game that ends is started again at once, so the figure is that of
// continuous play. Run it on the display to measure (the bench script runs it under Xvfb with
// openbox, on a 1920x1080 screen and again, for level 1 only, on a 1280x1024 one).
//   window_bench [SECONDS]   (default 20 a level)
// BRIKX_BENCH_LEVEL1_ONLY set: level 1 in the window and in full screen only.
#include "game/store/store_testsupport.h"
#include "game/rules/playfield.h"
#include "game/store/gamemodel.h"
#include "game/store/extras.h"
#include "game/window/gamewindow.h"
#include "game/window/bench_support.h"
#include "game/window/feelitems.h"
#include "game/window/opponentitems.h"
#include "game/window/scaledstage.h"
#include "toolkit/application.h"
#include "toolkit/timer.h"

#include <QAction>
#include <QMenu>
#include <QGuiApplication>
#include <QTimer>


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

using namespace brikx;
using namespace brikx::engine;
using namespace brikx::engine::bench;

// The shared settings, and a measured game plays on whatever window has the focus.
void storeWindowSettings()
{
    bench::storeSettings();
    brikx::test::setExtrasValue("focuspause", "off");
}

// Starts a game; at level 15 by a full bottom row and 139 lines, which the first step clears.
void start(GameWindow& window, bool top)
{
    guard([&] { window.onePlayerClick(); });
    if (!top)
        return;
    Player& p1 = window.game().player(PlayerId::One);
    p1.lines = 139;
    for (int x = 1; x <= 10; ++x)
        p1.playfield.setCell(x, 20, true);
}

// Starts a game again whenever one ends, so the figure is that of continuous play. Told by the
// model rather than by a polling timer, whose wake-ups would count in the figure.
class Restarter {
public:
    Restarter(GameModel& model, std::function<void()> start) : m_model(model), m_start(std::move(start))
    {
        m_model.subscribe(this, [this](GameModel::Change change) {
            if (change == GameModel::Change::Session && !m_model.session().inProgress())
                QTimer::singleShot(0, &m_context, [this] {
                    if (!m_model.session().inProgress()) {
                        m_start();
                        ++starts;
                    }
                });
        });
    }
    ~Restarter() { m_model.unsubscribe(this); }

    int starts = 1;

private:
    GameModel& m_model;
    std::function<void()> m_start;
    QObject m_context;
};

// Full screen on or off, once the window manager has given the window its size.
void setFullScreen(GameModel& model, GameWindow& window, bool on)
{
    if (model.feel().fullScreen != on)
        guard([&] { window.feelItems().fullScreenClick(); });
    pump(1000);
}

void measure(GameModel& model, GameWindow& window, bool top, int seconds)
{
    model.setGameType(top ? GameType::Handicap : GameType::Normal);
    model.setHandicapTexts(top ? "14" : "1", "0");
    start(window, top);
    int steps = 0;
    // Gone with this call: the next measure's steps must not count into a finished frame.
    QObject counting;
    QObject::connect(&window.controller().stepTimer(), &Timer::timer, &counting, [&] { ++steps; });
    std::optional<Restarter> restarter(std::in_place, model, [&] { start(window, top); });
    pump(1500);  // the level is reached, the pictures are in memory
    const int levelSeen = window.game().player(PlayerId::One).level;
    const int intervalSeen = window.controller().stepTimer().interval();
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = cpuSeconds();
    const int steps0 = steps;
    pump(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const int starts = restarter->starts;
    restarter.reset();
    window.stopClick();
    const ScaledStage& stage = window.feelItems().stage();
    const QSize client = window.client()->size();
    const std::string where = stage.isVisible()
        ? "full screen " + std::to_string(client.width()) + "x" + std::to_string(client.height()) + " (x"
              + std::to_string(stage.factor()) + ")"
        : std::string("in the window");
    std::printf("level %2d (step %4d ms) %s: %6.2f %% of a core over %.1f s, %d steps, %d starts [%s]\n", levelSeen,
                intervalSeen, where.c_str(), 100.0 * cpu / wall, wall, steps - steps0, starts,
                qPrintable(QGuiApplication::platformName()));
}

// A match against the computer at Hard, from the Extras menu. With BRIKX_BENCH_MATCH_LEVEL set
// (a starting level, for looking at a whole match on the display) the match starts there and is
// not started again when it ends.
void measureMatch(GameModel& model, GameWindow& window, int seconds)
{
    const char* level = std::getenv("BRIKX_BENCH_MATCH_LEVEL");
    model.setGameType(level ? GameType::Handicap : GameType::Normal);
    model.setHandicapTexts(level ? level : "1", "0");
    guard([&] { window.opponentItems().strengthClick(Strength::Hard); });
    auto start = [&] { guard([&] { window.opponentItems().matchItem->trigger(); }); };
    start();
    std::optional<Restarter> restarter;
    if (!level)
        restarter.emplace(model, start);
    pump(1500);
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = cpuSeconds();
    pump(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const int starts = restarter ? restarter->starts : 1;
    restarter.reset();
    const std::int64_t lines = window.game().player(PlayerId::Two).lines;
    window.stopClick();
    std::printf("match against the computer (hard): %6.2f %% of a core over %.1f s, computer's lines %lld, %d starts [%s]\n",
                100.0 * cpu / wall, wall, (long long)lines, starts, qPrintable(QGuiApplication::platformName()));
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // A prefix of its own, so no user's settings are touched.
    char prefix[] = "/tmp/brikx-bench.XXXXXX";
    if (!mkdtemp(prefix))
        return 1;
    setenv("BRIKX_PREFIX", prefix, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int code = 0;
    {
        Application app(argc, argv);
        app.setTitle("BRIKX bench");
        storeWindowSettings();
        GameModel model;
        SilentServices services(model);
        auto* window = app.createForm<GameWindow>(model, services);
        window->Show();
        pump(500);
        const bool matchOnly = std::getenv("BRIKX_BENCH_MATCH_ONLY");
        const bool levelOneOnly = std::getenv("BRIKX_BENCH_LEVEL1_ONLY");
        if (!matchOnly) {
            measure(model, *window, false, seconds);
            if (!levelOneOnly)
                measure(model, *window, true, seconds);
            setFullScreen(model, *window, true);
            measure(model, *window, false, seconds);
            setFullScreen(model, *window, false);
        }
        if (!levelOneOnly)
            measureMatch(model, *window, seconds);
    }
    std::string cleanup = std::string("rm -rf '") + prefix + "'";
    code = std::system(cleanup.c_str()) == 0 ? 0 : 1;
    return code;
}
