// The action stream: a game played from a list of actions by a scripted source ends exactly as
// the same actions typed on the keyboard at the same steps, so any source (the keyboard, a
// joystick, a replay) drives the same game.
#include "game/rules/actions.h"
#include "game/window/window_testsupport.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace brikx;
using namespace brikx::engine;
using Entry = ScriptedActions::Entry;

// A player who moves and turns busily: a fixed pattern of actions spread over the steps.
std::vector<Entry> busyPlayer(int steps)
{
    const KeyAction pattern[] = {KeyAction::Left, KeyAction::Turn, KeyAction::Left, KeyAction::Down,
                                 KeyAction::Right, KeyAction::Right, KeyAction::Turn, KeyAction::Right,
                                 KeyAction::Right, KeyAction::Down, KeyAction::Left};
    std::vector<Entry> entries;
    std::uint32_t state = 12345;
    for (int step = 0; step < steps; ++step) {
        state = state * 1103515245u + 12345u;
        for (unsigned n = (state >> 16) % 3; n > 0; --n)
            entries.push_back({step, {PlayerId::One, pattern[(state >> 8) % std::size(pattern)]}});
    }
    return entries;
}

struct End {
    std::int64_t steps = 0;
    std::int64_t score = 0;
    std::int64_t lines = 0;
    int level = 0;
    std::vector<bool> cells;
    bool operator==(const End&) const = default;
};

class ActionStreamTest : public brikx::test::WindowTest {
protected:
    // Plays a one-player game from seed 99 to its end, GIVE handing over the actions due before
    // each step; gives up after a cap of steps.
    End play(const std::function<void(std::int64_t step)>& give)
    {
        m_window->controller().random().reseed(99);
        m_window->onePlayerClick();
        const brikx::test::BeforeEachStep hook(m_window->controller().session(), give);
        while (m_model.session().inProgress() && m_window->controller().stepsSinceStart() < 20000)
            m_window->controller().step();
        const Player& p = m_window->game().player(PlayerId::One);
        End end{m_window->controller().stepsSinceStart(), p.score, p.lines, p.level, {}};
        for (int y = 1; y <= 20; ++y)
            for (int x = 1; x <= 10; ++x)
                end.cells.push_back(p.playfield.occupied(x, y));
        return end;
    }
};

TEST_F(ActionStreamTest, AScriptedGameEndsAsTheSameKeysTypedAtTheSameSteps)
{
    showWindow();
    const std::vector<Entry> script = busyPlayer(20000);

    ScriptedActions scripted(script);
    const End fromScript = play([&](std::int64_t step) { scripted.giveUntil(step, m_window->controller()); });

    std::size_t next = 0;
    const End fromKeys = play([&](std::int64_t step) {
        for (; next < script.size() && script[next].step <= step; ++next) {
            static const int keys[] = {Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down};
            brikx::test::pressKey(*m_window, keys[int(script[next].action.key)]);
        }
    });

    EXPECT_FALSE(m_model.session().inProgress()) << "the game ended";
    EXPECT_GT(fromScript.steps, 100) << "a whole game, not a few steps";
    EXPECT_GT(fromScript.score, 0);
    EXPECT_EQ(fromScript, fromKeys) << "steps " << fromScript.steps << " / " << fromKeys.steps << ", score "
                                    << fromScript.score << " / " << fromKeys.score;
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

}  // namespace

namespace {

// A digest of the client area's pixels.
std::uint64_t digest(const QImage& image)
{
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const unsigned char*>(image.constScanLine(y));
        for (int i = 0; i < image.width() * 4; ++i)
            h = (h ^ line[i]) * 1099511628211ull;
    }
    return h;
}

// The window's picture at fixed moments of a scripted match (after given steps and actions,
// paused, continued, at the end) is the same picture whenever it is drawn: these digests were
// taken when a 10 ms refresh timer brought the wells up to date; the window draws only what
// changed, when it changed, and shows the same at the same moments.
TEST_F(ActionStreamTest, TheWellsAtFixedMomentsOfAScriptedMatchLookAsTheyAlwaysHave)
{
    showWindow();
    const std::vector<Entry> script = busyPlayer(20000);
    std::vector<std::uint64_t> shots;
    auto shoot = [&] { shots.push_back(digest(brikx::test::snapshot(*m_window))); };

    m_window->controller().random().reseed(5);
    m_window->twoPlayersClick();
    std::size_t next = 0;
    for (std::int64_t step = 1; step <= 400 && m_model.session().inProgress(); ++step) {
        for (; next < script.size() && script[next].step <= step; ++next) {
            GameAction action = script[next].action;
            m_window->controller().act(action);
            action.player = PlayerId::Two;
            m_window->controller().act(action);
        }
        if (step % 20 == 0)
            shoot();
        if (step == 100) {
            m_window->pauseClick();
            m_window->controller().act({PlayerId::One, KeyAction::Left});
            m_window->controller().act({PlayerId::One, KeyAction::Turn});
            shoot();
            m_window->pauseClick();
            shoot();
        }
        m_window->controller().step();
    }
    shoot();
    const std::vector<std::uint64_t> expected = {
        0xec204d58570c26feull,
        0xca871686c06b1782ull,
        0xd976574ae998792eull,
        0xaefe1fc1101e45eaull,
        0x70859245fc77cc2aull,
        0xfe77e0ce137c5ff6ull,
        0xcd9c409ab48ac482ull,
        0xca55ffa9b52fadc6ull,
        0xb2edc7bbf5a031dfull,
        0x620c7e03fdb4a1a9ull,
        0xb3f38dff50f29337ull,
    };
    EXPECT_EQ(shots, expected);
}

}  // namespace
