// Whole network matches played headless: two match sessions, each with its network play, joined
// by a pipe in memory (no socket, no window) that delays frames by a table of delays, each
// direction in its own order as TCP keeps it. Both sides are played by the computer. Whatever the
// delays, each match ends as one over the loopback ends: both sides idle, one winner, each side
// showing the other's well and counters as the other ended with them.
#include "game/match/computersource.h"
#include "game/match/match_testsupport.h"

#include <gtest/gtest.h>

namespace {

using namespace brikx::engine;
namespace net = brikx::net;
using namespace brikx::engine::test;

// One machine of a match: its session, its network play and its computer, and how it ended.
struct Side {
    explicit Side(FakeClock& clock, std::uint64_t seed) : session(clock, seed), play(session), computer(session, clock)
    {
        session.addListener(ends);
        play.onNotice = [this](NetworkNotice n) { notice = n; };
    }
    ~Side() { session.removeListener(ends); }

    MatchSession session;
    NetworkPlay play;
    ComputerSource computer;
    struct : MatchListener {
        std::optional<MatchEnd> end;
        void started(const MatchSetup&) override { end.reset(); }
        void ended(const MatchEnd& e) override { end = e; }
    } ends;
    std::optional<NetworkNotice> notice;
};

struct Delays {
    const char* what;
    Pipe::Delay hostToJoiner;
    Pipe::Delay joinerToHost;
};

std::int64_t none(std::size_t) { return 0; }

const Delays kDelays[] = {
    {"no delay", none, none},
    {"50 ms each way", [](std::size_t) { return 50; }, [](std::size_t) { return 50; }},
    {"the host's frames 400 ms late", [](std::size_t) { return 400; }, none},
    {"the joiner's frames 700 ms late", none, [](std::size_t) { return 700; }},
    {"jitter up to 300 ms", [](std::size_t i) { return std::int64_t(i * 37 % 300); },
     [](std::size_t i) { return std::int64_t(i * 53 % 300); }},
    {"bursts: held and let go together", [](std::size_t i) { return std::int64_t(1500 - i * 97 % 1500); },
     [](std::size_t i) { return std::int64_t(1200 - i * 61 % 1200); }},
};

// Plays a match between HOST and JOINER over PIPE, the host's computer at HOSTSTRENGTH and the
// joiner's at JOINERSTRENGTH, to its end; or, given STOPPER, until STOPAFTER ms have passed, when
// STOPPER's person presses Stop, and then until both sides have done with the match.
void playMatch(FakeClock& clock, Pipe& pipe, Side& host, Side& joiner, Strength hostStrength, Strength joinerStrength,
               Side* stopper = nullptr, std::int64_t stopAfter = 0)
{
    pipe.join(host.play, joiner.play);
    // Each computer takes its well once its game has started on its machine.
    struct Starter : MatchListener {
        Side* side;
        Strength strength;
        std::uint64_t seed;
        void started(const MatchSetup& s) override
        {
            if (s.remoteTwo)
                pending = true;
        }
        bool pending = false;
    };
    Starter h, j;
    h.side = &host, h.strength = hostStrength, h.seed = 21;
    j.side = &joiner, j.strength = joinerStrength, j.seed = 22;
    host.session.addListener(h);
    joiner.session.addListener(j);
    host.play.hostStart(1001, 2002, std::nullopt);
    const std::int64_t stopAt = clock.now() + stopAfter;
    std::int64_t until = clock.now() + 3'000'000;
    while ((host.session.inProgress() || joiner.session.inProgress() || !joiner.ends.end) && clock.now() < until) {
        for (Starter* s : {&h, &j})
            if (s->pending) {
                s->pending = false;
                s->side->computer.begin(s->strength, PlayerId::One, s->seed);
            }
        if (stopper && stopper->session.inProgress() && clock.now() >= stopAt)
            stopper->session.stop();
        if (!clock.fireNext())
            break;
    }
    // The side that ended the match reads the other's last frames for a while yet.
    until = clock.now() + net::kDrainMs + 2000;
    while (clock.now() < until && clock.fireNext()) {
    }
    host.session.removeListener(h);
    joiner.session.removeListener(j);
}

// Each side shows the other's well and counters as the other ended with them, and each side's
// timeline plays the match back to the same end, at 1x and at 4x.
void expectTheSameMatchOnBothSides(Side& host, Side& joiner)
{
    EXPECT_EQ(pictureOf(host.session.game(), PlayerId::Two), pictureOf(joiner.session.game(), PlayerId::One));
    EXPECT_EQ(pictureOf(joiner.session.game(), PlayerId::Two), pictureOf(host.session.game(), PlayerId::One));
    for (Side* side : {&host, &joiner}) {
        SCOPED_TRACE(side == &host ? "the host's replay" : "the joiner's replay");
        ASSERT_TRUE(side->session.lastGame());
        const Replay& kept = *side->session.lastGame();
        EXPECT_EQ(kept.players, ReplayPlayers::Network);
        EXPECT_EQ(kept.side, side == &joiner ? 1 : 0);
        std::string error;
        const auto read = readReplay(writeReplay(kept), error);
        ASSERT_TRUE(read) << error;
        const Outcome played = outcomeOf(side->session);
        EXPECT_EQ(playBack(*read, 1), played);
        EXPECT_EQ(playBack(*read, 4), played);
    }
}

TEST(NetworkPlayTest, AMatchThroughAPipeEndsTheSameOnBothSidesWhateverTheDelays)
{
    bool anyRubble = false, anyLevel = false;
    for (const Delays& d : kDelays) {
        SCOPED_TRACE(d.what);
        FakeClock clock;
        Side host(clock, 1), joiner(clock, 2);
        Pipe pipe(clock, d.hostToJoiner, d.joinerToHost);
        playMatch(clock, pipe, host, joiner, Strength::Normal, Strength::Easy);

        ASSERT_FALSE(host.session.inProgress());
        ASSERT_FALSE(joiner.session.inProgress());
        ASSERT_TRUE(host.ends.end && joiner.ends.end);
        EXPECT_EQ(host.ends.end->how, Ending::Decided);
        EXPECT_EQ(joiner.ends.end->how, Ending::Decided);
        ASSERT_TRUE(host.ends.end->winner && joiner.ends.end->winner);
        EXPECT_NE(*host.ends.end->winner, *joiner.ends.end->winner) << "each says the same side won";
        EXPECT_FALSE(host.notice || joiner.notice) << "an ordinary end needs no words";
        expectTheSameMatchOnBothSides(host, joiner);
        anyRubble |= pipe.sent(0, [](const net::Message& m) { return std::holds_alternative<net::Rubble>(m); }) > 0;
        anyLevel |= pipe.sent(0, [](const net::Message& m) { return std::holds_alternative<net::Level>(m); }) > 0;

    }
    EXPECT_TRUE(anyRubble) << "rubble travelled in some match";
    EXPECT_TRUE(anyLevel) << "the shared level rose in some match";
}

// Stop on either side: the other side wins by forfeit, and the side that stopped still takes what
// the other sent before it heard of the stop, so both end on the same counters.
TEST(NetworkPlayTest, AStopOnEitherSideEndsTheSameMatchOnBothScreens)
{
    for (const bool hostStops : {true, false}) {
        for (const Delays& d : {kDelays[1], kDelays[3], kDelays[5]}) {
            SCOPED_TRACE(std::string(hostStops ? "the host stops, " : "the joiner stops, ") + d.what);
            FakeClock clock;
            Side host(clock, 1), joiner(clock, 2);
            Pipe pipe(clock, d.hostToJoiner, d.joinerToHost);
            Side& stopper = hostStops ? host : joiner;
            Side& other = hostStops ? joiner : host;
            playMatch(clock, pipe, host, joiner, Strength::Normal, Strength::Normal, &stopper, 30'000);

            ASSERT_FALSE(host.session.inProgress() || joiner.session.inProgress());
            ASSERT_TRUE(stopper.ends.end && other.ends.end);
            EXPECT_EQ(stopper.ends.end->how, Ending::Stopped);
            EXPECT_EQ(stopper.notice, NetworkNotice::YouStopped);
            EXPECT_EQ(other.ends.end->winner, PlayerId::One) << "the other side wins by forfeit";
            EXPECT_EQ(other.notice, NetworkNotice::OtherStopped);
            expectTheSameMatchOnBothSides(host, joiner);
        }
    }
}

TEST(NetworkPlayTest, AStalledConnectionEndsTheMatchOnBothSidesWithNoWinner)
{
    FakeClock clock;
    Side host(clock, 1), joiner(clock, 2);
    Pipe pipe(clock, none, none);
    pipe.join(host.play, joiner.play);
    host.play.hostStart(5, 6, std::nullopt);
    clock.advance(3000);
    ASSERT_TRUE(host.session.inProgress() && joiner.session.inProgress());
    pipe.stall();
    clock.advance(net::kSilenceMs);
    EXPECT_TRUE(host.session.inProgress()) << "not before the silence is long enough";
    clock.advance(1000);
    for (Side* side : {&host, &joiner}) {
        EXPECT_FALSE(side->session.inProgress());
        ASSERT_TRUE(side->ends.end);
        EXPECT_EQ(side->ends.end->how, Ending::Lost);
        EXPECT_FALSE(side->ends.end->winner) << "no win recorded";
        EXPECT_EQ(side->notice, NetworkNotice::ConnectionLost);
    }
}

}  // namespace
