// Replays through the one timeline: a one-player game, a match against the computer and a
// network match (networkplay_test.cpp) each play back through the slots, at 1x and at 4x, to the
// same steps, scores and wells; the generator stands where it stood before the replay.
#include "game/match/computersource.h"
#include "game/match/match_testsupport.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

namespace {

using namespace brikx::engine;
namespace net = brikx::net;
using namespace brikx::engine::test;

TEST(TimelineTest, GamesPlayBackToTheSameEndAtEverySpeed)
{
    struct Case {
        const char* what;
        bool twoPlayers;
        ReplayPlayers players;
        std::optional<Handicap> handicap;
    };
    const Case cases[] = {
        {"a one-player game", false, ReplayPlayers::People, std::nullopt},
        {"a one-player game with a handicap", false, ReplayPlayers::People, Handicap{4, 6}},
        {"two people", true, ReplayPlayers::People, std::nullopt},
        {"a match against the computer", true, ReplayPlayers::AgainstComputer, Handicap{2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        MatchSession session(clock, 4242);
        ComputerSource computer(session, clock);
        ScriptedPerson one(session, clock, PlayerId::One, 7);
        std::optional<ScriptedPerson> two;
        if (c.players == ReplayPlayers::People && c.twoPlayers)
            two.emplace(session, clock, PlayerId::Two, 8, 230, 30);
        session.random().uniform(7);  // the generator does not stand at its seed
        MatchSetup setup;
        setup.twoPlayers = c.twoPlayers;
        setup.players = c.players;
        setup.handicap = c.handicap;
        session.bind(PlayerId::One, nullptr);
        session.bind(PlayerId::Two, nullptr);
        session.start(setup);
        if (c.players == ReplayPlayers::AgainstComputer)
            computer.begin(Strength::Normal, PlayerId::Two, 3);
        runToEnd(clock, [&] { return !session.inProgress(); });
        ASSERT_FALSE(session.inProgress());
        ASSERT_TRUE(session.lastGame());
        const Outcome played = outcomeOf(session);
        EXPECT_GT(played.steps, 40);
        EXPECT_GT(session.lastGame()->actions.size(), 10u);

        EXPECT_EQ(playBack(*session.lastGame(), 1), played);
        EXPECT_EQ(playBack(*session.lastGame(), 4), played);

        // Watched on the session that played it, the generator goes back where it stood.
        const std::uint64_t draws = session.random().draws();
        one.stop();
        if (two)
            two->stop();
        session.playBack(*session.lastGame());
        runToEnd(clock, [&] { return !session.inProgress(); });
        EXPECT_EQ(outcomeOf(session), played);
        EXPECT_EQ(session.random().draws(), draws);
        EXPECT_EQ(session.speed(), 1);
    }
}

TEST(TimelineTest, AGameStoppedMidwayPlaysBackToWhereItStopped)
{
    FakeClock clock;
    MatchSession session(clock, 99);
    ScriptedPerson one(session, clock, PlayerId::One, 5);
    session.start(MatchSetup{});
    clock.advance(25'500);
    session.stop();
    const Outcome played = outcomeOf(session);
    EXPECT_EQ(played.steps, 25);
    EXPECT_EQ(playBack(*session.lastGame(), 4), played);
}

TEST(TimelineTest, ARecordedFrameNoMatchSendsIsRefusedBeforeAnythingStarts)
{
    FakeClock clock;
    MatchSession session(clock, 1);
    NetworkPlay peer(session);
    Replay bad;
    bad.players = ReplayPlayers::Network;
    bad.twoPlayers = true;
    bad.frames.push(0, 0, {0x03});  // a start, with no body
    EXPECT_THROW(session.playBack(bad, &peer), brikx::Exception);
    EXPECT_FALSE(session.inProgress());
    bad.frames.clear();
    bad.frames.push(0, 0, {0x30});  // a heartbeat: never kept
    EXPECT_THROW(session.playBack(bad, &peer), brikx::Exception);
    EXPECT_THROW(session.playBack(bad), brikx::Exception) << "a network match needs its network play";
}

}  // namespace
