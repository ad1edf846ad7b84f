// The match session on a fake clock: the step loop and its interval at every speed, pause and
// continue, stop and the end, the one notification path, and who may act.
#include "game/match/computersource.h"
#include "game/match/match_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace brikx::engine;
namespace net = brikx::net;
using brikx::engine::test::runToEnd;

MatchSetup onePlayer()
{
    return MatchSetup{};
}

MatchSetup twoPlayers(ReplayPlayers players = ReplayPlayers::People)
{
    MatchSetup s;
    s.twoPlayers = true;
    s.players = players;
    return s;
}

// Fills row Y of FIELD but for column HOLE.
void fillRow(Playfield& field, int y, int hole)
{
    // Each column is written, the hole as empty, so what the row held before does not matter.
    for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
        field.setCell(x, y, x != hole);
}

// Puts player WHO's piece as an upright bar over column 1, ready to fill rows 17 to 20.
void barOverColumnOne(Game& game, PlayerId who, int y)
{
    // SetShape gets the same letter and rotation as the two fields, so the piece's shape agrees
    // with what the fields say of it.
    PieceState& piece = game.player(who).piece;
    piece.letter = 'd';
    piece.rotation = 1;
    piece.x = 1;
    piece.y = y;
    piece.SetShape('d', 1);
}

TEST(MatchSessionTest, StepsComeAtTheLevelsIntervalDividedByTheSpeed)
{
    FakeClock clock;
    MatchSession session(clock, 5);
    session.start(onePlayer());
    // One millisecond short of level 1's 1000 ms must give no step, and the next one exactly one.
    clock.advance(999);
    EXPECT_EQ(session.steps(), 0);
    clock.advance(1);
    EXPECT_EQ(session.steps(), 1);

    // The new speed must count in a game already running: 1000 / 4 = 250 ms to the next step, with
    // no restart.
    session.setSpeed(4);
    EXPECT_EQ(session.stepTicker().interval(), 250);
    clock.advance(250);
    EXPECT_EQ(session.steps(), 2);

    // Ten rows gain a level: 930 ms, still four times as often.
    Game& game = session.game();
    // Six lines and the four rows the bar completes make ten, which takes the player from level 1
    // to 2.
    game.player(PlayerId::One).lines = 6;
    for (int y = 17; y <= 20; ++y)
        fillRow(game.player(PlayerId::One).playfield, y, 1);
    barOverColumnOne(game, PlayerId::One, 16);
    // The bar may need a few steps to come down and land: at most three are given, and the
    // interval is read anew for each.
    for (int i = 0; i < 3 && game.player(PlayerId::One).level == 1; ++i)
        clock.advance(session.stepTicker().interval());
    EXPECT_EQ(game.player(PlayerId::One).level, 2);
    // Whole-number division: 930 / 4 gives 232 ms, the half dropped.
    EXPECT_EQ(session.stepTicker().interval(), 930 / 4);

    // A level the referee sets keeps the speed too.
    session.setMatchLevel(5);
    EXPECT_EQ(session.stepTicker().interval(), stepInterval(5) / 4);
    session.setSpeed(1);
    EXPECT_EQ(session.stepTicker().interval(), stepInterval(5));
}

TEST(MatchSessionTest, PauseHoldsTheStepsAndContinueStartsTheIntervalAgain)
{
    FakeClock clock;
    MatchSession session(clock, 5);
    session.start(onePlayer());
    // The 600 ms gone before the pause must be forgotten. Were they kept, the step would come 400
    // ms after continuing, and the check at 999 ms would find it.
    clock.advance(600);
    session.pause();
    EXPECT_EQ(session.state(), MatchState::Paused);
    clock.advance(5000);
    EXPECT_EQ(session.steps(), 0);
    session.togglePause();
    EXPECT_EQ(session.state(), MatchState::Running);
    clock.advance(999);
    EXPECT_EQ(session.steps(), 0);
    clock.advance(1);
    EXPECT_EQ(session.steps(), 1);
}

// Hears everything, in words, in the order it came.
struct Log : MatchListener {
    std::vector<std::string> heard;
    void starting(const MatchSetup&) override { heard.push_back("starting"); }
    void started(const MatchSetup&) override { heard.push_back("started"); }
    void beforeStep(std::int64_t n) override { heard.push_back("before " + std::to_string(n)); }
    void stepped(const StepResult& r) override { heard.push_back(r.gameOver ? "stepped over" : "stepped"); }
    void acted(const GameAction&) override { heard.push_back("acted"); }
    void paused(bool p) override { heard.push_back(p ? "paused" : "continued"); }
    void ended(const MatchEnd& e) override
    {
        // A stop is looked at first, so it reads "ended stopped" with or without a winner; of the
        // other endings, "ended won" needs a winner and "ended over" has none.
        heard.push_back(e.how == Ending::Stopped ? "ended stopped" : e.winner ? "ended won" : "ended over");
    }
};

TEST(MatchSessionTest, EveryoneHearsThroughTheOneNotificationPath)
{
    FakeClock clock;
    MatchSession session(clock, 5);
    Log log;
    // Added before start(), or "starting" and "started" would be missed.
    session.addListener(log);
    session.start(onePlayer());
    session.act({PlayerId::One, KeyAction::Left});
    clock.advance(1000);
    session.pause();
    session.resume();
    session.stop();
    EXPECT_EQ(log.heard, (std::vector<std::string>{"starting", "started", "acted", "before 1", "stepped", "paused",
                                                   "continued", "ended stopped"}));

    // A game over ends the game in the step that finds it, after the step is told.
    log.heard.clear();
    session.start(twoPlayers());
    // With row 1 of player 2's well filled, the first step already finds the game over. Player 1
    // is left as the winner, hence "ended won".
    fillRow(session.game().player(PlayerId::Two).playfield, 1, 0);
    clock.advance(1000);
    EXPECT_EQ(log.heard, (std::vector<std::string>{"starting", "started", "before 1", "stepped over", "ended won"}));
    EXPECT_FALSE(session.inProgress());
    EXPECT_FALSE(session.stepTicker().enabled());
    // The log is declared after the session and so is destroyed before it: it must be off the
    // session's list by then.
    session.removeListener(log);
}

TEST(MatchSessionTest, WhoMayActIsDecidedBySlot)
{
    enum class Slot2 { Person, Computer };
    struct Case {
        const char* what;
        MatchSetup setup;
        Slot2 two;
        bool pause;
        bool pauseHolds;
        PlayerId who;
        bool moves;    // the person's action moves the piece
        bool stopped;  // it stopped the game
    };
    MatchSetup watched = onePlayer();
    watched.watched = true;
    const Case cases[] = {
        {"player 1 in a game of people", twoPlayers(), Slot2::Person, false, false, PlayerId::One, true, false},
        {"player 2 in a game of people", twoPlayers(), Slot2::Person, false, false, PlayerId::Two, true, false},
        {"player 2 against the computer", twoPlayers(ReplayPlayers::AgainstComputer), Slot2::Computer, false, false,
         PlayerId::Two, false, false},
        {"player 1 against the computer", twoPlayers(ReplayPlayers::AgainstComputer), Slot2::Computer, false, false,
         PlayerId::One, true, false},
        {"a pause that does not hold", twoPlayers(), Slot2::Person, true, false, PlayerId::One, true, false},
        {"a pause that holds", twoPlayers(), Slot2::Person, true, true, PlayerId::One, false, false},
        {"any key in a watched game", watched, Slot2::Person, false, false, PlayerId::Two, false, true},
    };
    // Each case gets a clock, session and computer of its own, so that no pause, binding or
    // stopped game carries over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        MatchSession session(clock, 9);
        ComputerSource computer(session, clock);
        session.start(c.setup);
        if (c.two == Slot2::Computer)
            computer.begin(Strength::Easy, PlayerId::Two, 1);
        // Runs in each case, also where the computer never began. The case of player 2 against the
        // computer expects no move even so: the slot must stay the computer's after end().
        computer.end();  // its piece holds still for the check
        session.setPauseHolds(c.pauseHolds);
        if (c.pause)
            session.pause();
        const Game& game = session.game();
        // A move is seen as a change of column, so the piece needs room to its left at the start,
        // which a fresh well gives.
        const int before = game.player(c.who).piece.x;
        session.personAct({c.who, KeyAction::Left});
        EXPECT_EQ(game.player(c.who).piece.x != before, c.moves);
        EXPECT_EQ(!session.inProgress(), c.stopped);
    }
}

TEST(MatchSessionTest, AGameLeavesItsTimelineAtItsEnd)
{
    FakeClock clock;
    MatchSession session(clock, 77);
    // Read before start(), which may draw pieces: the timeline must hold the count from where the
    // recording began.
    const std::uint64_t draws = session.random().draws();
    session.start(twoPlayers());
    session.act({PlayerId::Two, KeyAction::Right});
    // Two steps at 1000 ms each. An action is stamped with the steps already run, so the one
    // before this line gets 0 and the one after it 2.
    clock.advance(2000);
    session.act({PlayerId::One, KeyAction::Turn});
    EXPECT_FALSE(session.lastGame()) << "kept once it ends";
    session.stop();
    // ASSERT rather than EXPECT, since the next line dereferences the optional.
    ASSERT_TRUE(session.lastGame());
    const Replay& r = *session.lastGame();
    EXPECT_EQ(r.seed, 77u);
    EXPECT_EQ(r.drawsBefore, draws);
    EXPECT_TRUE(r.twoPlayers);
    EXPECT_EQ(r.steps, 2);
    ASSERT_EQ(r.actions.size(), 2u);
    EXPECT_EQ(r.actions[0].step, 0);
    EXPECT_EQ(r.actions[1].step, 2);
    EXPECT_EQ(r.score[0], session.game().player(PlayerId::One).score);
}

TEST(MatchSessionTest, TheComputerPlaysItsSlotAtItsPaceToTheEnd)
{
    FakeClock clock;
    MatchSession session(clock, 3);
    ComputerSource computer(session, clock);
    MatchSetup setup = onePlayer();
    setup.players = ReplayPlayers::ComputerAlone;
    // Without this mark the personInput() at the end would not stop the game.
    setup.watched = true;
    session.start(setup);
    computer.begin(Strength::Hard, PlayerId::One, 11);
    // Ends at 20 lines or when the game is over, so a computer that plays badly fails the check
    // below instead of running on.
    runToEnd(clock, [&] { return session.game().player(PlayerId::One).lines >= 20 || !session.inProgress(); });
    EXPECT_GE(session.game().player(PlayerId::One).lines, 20) << "it clears rows";
    // A level comes with every ten lines from level 1 on: 20 lines make level 3.
    EXPECT_GE(session.game().player(PlayerId::One).level, 3);
    session.personInput();
    EXPECT_FALSE(session.inProgress()) << "a key stops the computer playing alone";
    // The source must have heard of the end too, not only the session.
    EXPECT_FALSE(computer.playing());
}

}  // namespace
