// The host's referee as tables: the shared level (the rules' own level rule), rubble netting
// within one host step, ties, and how a network match ends on a leave, a forfeit or a lost
// connection.
#include "game/match/fakeclock.h"
#include "game/match/matchsession.h"
#include "game/match/networkplay.h"
#include "game/match/referee.h"
#include "game/rules/randomsource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace brikx::engine;
namespace net = brikx::net;

// A host's game of a network match, with the lines each side has removed.
struct HostGame {
    // Declared before GAME, which is built on it: members are initialised in the order of their
    // declaration.
    GameRandom random{4};
    Game game{random};
    // Sets the counters directly, so that no rows have to be played. Referee::hostStepped reads
    // the host's lines and the shared level from player 1 and the joiner's lines from player 2,
    // where the remote counters put them.
    HostGame(std::int64_t hostLines, std::int64_t joinerLines, int level)
    {
        game.setRemoteOpponent(true);
        game.startTwoPlayers();
        game.setMatchLevel(level);
        game.player(PlayerId::One).lines = hostLines;
        game.setRemoteCounters(0, joinerLines, level);
    }
};

// The line counts of a case are totals with the step's rows already in them. The rows only tell
// the referee whether anybody removed some, without which it does not look at the level: 19 lines
// with 4 own rows stay 19, not 23, and fall short of 20.
TEST(RefereeTest, TheSharedLevelRisesByTheRulesOwnLevelRule)
{
    struct Case {
        std::int64_t hostLines, joinerLines;
        int level, ownRows, joinerRows;
        std::optional<int> rises;
    };
    const Case cases[] = {
        {12, 8, 1, 0, 1, 2},     // 20 together, the joiner's rows counted at the host's next step
        {12, 8, 1, 0, 0, {}},    // nobody removed rows in this step: nothing is decided
        {11, 8, 1, 1, 0, {}},    // 19 of 20
        {30, 10, 2, 2, 0, 3},    // 40 of 40 at level 2
        {30, 9, 2, 1, 1, {}},    // 39
        {19, 0, 1, 4, 0, {}},    // one side alone short of 20
        {300, 300, 15, 4, 4, {}},  // never beyond the highest level
        {28, 0, 14, 4, 0, {}},   // 280 a level at 14: a one-player level rule would have risen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hostLines << "+" << c.joinerLines << " at level " << c.level);
        HostGame host(c.hostLines, c.joinerLines, c.level);
        Referee referee;
        // Called for 0 rows too: the referee ignores that, so such a case is one in which the
        // joiner removed nothing.
        referee.joinerRemovedRows(c.joinerRows);
        const Referee::Decision d = referee.hostStepped(host.game, c.ownRows, false);
        EXPECT_EQ(d.level, c.rises);
        // Checks the table itself against the rules: a case must expect a rise exactly when
        // levelRises says so for the summed lines and some side removed rows.
        EXPECT_EQ(levelRises(c.level, c.hostLines + c.joinerLines, kMatchLinesPerLevel) && (c.ownRows || c.joinerRows),
                  c.rises.has_value())
            << "the rules' own rule";
    }
}

// By the rules' conversion two rows are worth 1 rubble row, three 2 and four 4, while a single row
// is worth none. Four against three therefore sends 4 - 2 = 2.
TEST(RefereeTest, RubbleBothSidesSendWithinOneHostStepNetsOut)
{
    struct Case {
        const char* what;
        int ownRows;
        // Each removal is converted on its own before it is added up: {2, 2} is worth 1 + 1 = 2,
        // where four rows at once would be worth 4. Against the host's own two rows (1), 1 stays
        // owed to the host.
        std::vector<int> joinerRows;  // the joiner's removals since the host's last step
        int owedToHostBefore;
        int sent;         // rows sent to the joiner now
        int owedToHost;   // what stays owed to the host, taken at its landing
    };
    const Case cases[] = {
        {"four rows send four", 4, {}, 0, 4, 0},
        {"one row sends nothing", 1, {1}, 0, 0, 0},
        {"two each net out", 2, {2}, 0, 0, 0},
        {"four against three", 4, {3}, 0, 2, 0},
        {"the joiner's four are owed to the host", 0, {4}, 0, 0, 4},
        {"two removals of the joiner in one host step", 2, {2, 2}, 0, 0, 1},
        {"what the host sends pays off what it is owed", 3, {}, 1, 1, 0},
        {"and keeps the rest owed", 4, {4}, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostGame host(0, 0, 1);
        // What the host is owed takes the balance below zero. With 1 owed it stands at -1; three
        // own rows, worth 2, raise it to 1, and that 1 is sent and taken off again, which leaves
        // 0.
        host.game.oweRubble(c.owedToHostBefore);
        Referee referee;
        for (int rows : c.joinerRows)
            referee.joinerRemovedRows(rows);
        // Nets everything heard since the last step and clears it. The step without rows at the
        // end of the loop would send rubble again if the joiner's count or the sent balance were
        // left standing.
        const Referee::Decision d = referee.hostStepped(host.game, c.ownRows, false);
        EXPECT_EQ(d.rubbleToJoiner, c.sent);
        // Negated because the balance is negative while the host is owed rubble.
        EXPECT_EQ(-host.game.rubbleBalance(), c.owedToHost);
        // The next step starts afresh.
        EXPECT_EQ(referee.hostStepped(host.game, 0, false).rubbleToJoiner, 0);
    }
}

// The events come in the order the referee hears them. In a tie the joiner's news arrives before
// the host's step ends, so the match is already over when that step reports the host's stack, and
// the host keeps the win.
TEST(RefereeTest, TheFirstStackAtTheTopLosesAndATieGoesToTheHost)
{
    // HostStep is a step that tops nobody out and so decides nothing.
    enum Event { JoinerTops, HostStepTops, HostStep };
    struct Case {
        const char* what;
        std::vector<Event> events;
        PlayerId winner;
    };
    const Case cases[] = {
        {"the joiner's stack first", {HostStep, JoinerTops}, PlayerId::One},
        {"the host's stack at its step", {HostStep, HostStepTops}, PlayerId::Two},
        {"both within one host step: the host wins", {JoinerTops, HostStepTops}, PlayerId::One},
        {"the host's first, the joiner's after", {HostStepTops, JoinerTops}, PlayerId::Two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostGame host(0, 0, 1);
        Referee referee;
        std::optional<PlayerId> winner;
        for (Event e : c.events) {
            const Referee::Decision d =
                e == JoinerTops ? referee.joinerToppedOut() : referee.hostStepped(host.game, 0, e == HostStepTops);
            if (d.winner) {
                // Once the match is over the referee returns empty decisions, so a second winner
                // would mean that it had decided again.
                EXPECT_FALSE(winner) << "decided once";
                winner = d.winner;
            }
        }
        EXPECT_EQ(winner, c.winner);
        EXPECT_TRUE(referee.over());
    }
}

// What a side sends, kept.
struct RecordingLink : PeerLink {
    std::vector<net::Message> sent;
    // Once this is false, send drops what it is given, so SENT holds only what went out while the
    // link was open.
    bool open = true;
    void send(const net::Message& m) override
    {
        if (open)
            sent.push_back(m);
    }
    // The message goes first: after close it would be dropped, and sentLeave would miss it.
    void leave() override
    {
        send(net::Leave{});
        close();
    }
    void closeAfterEnd() override { close(); }
    void close() override { open = false; }
    bool sentLeave() const
    {
        for (const net::Message& m : sent)
            if (std::holds_alternative<net::Leave>(m))
                return true;
        return false;
    }
};

// Every case starts a match on one machine, lets one event end it, and compares how it ended, who
// won, what notice was given and whether the other side was told.
TEST(RefereeTest, AMatchEndsByForfeitOnALeaveAndWithNoWinnerOnALostConnection)
{
    struct Case {
        const char* what;
        net::Role side;
        std::function<void(MatchSession&, NetworkPlay&)> event;
        Ending how;
        // Seen from this machine, whose own player is PlayerId::One on either side. A joiner told
        // that net::Role::Joiner won therefore expects PlayerId::One, and one that leaves expects
        // PlayerId::Two.
        std::optional<PlayerId> winner;
        std::optional<NetworkNotice> notice;
        // A Leave goes out only when this side ends the match, by leaving or by Stop; it is not
        // sent in answer to the other's Leave, nor on a lost connection.
        bool leaveSent;
    };
    const Case cases[] = {
        {"the other side leaves", net::Role::Host, [](MatchSession&, NetworkPlay& p) { p.receive(net::Leave{}); },
         Ending::Decided, PlayerId::One, NetworkNotice::OtherStopped, false},
        {"the host left and says the joiner won", net::Role::Joiner,
         [](MatchSession&, NetworkPlay& p) { p.receive(net::GameOver{net::Role::Joiner, net::Ending::Left}); },
         Ending::Decided, PlayerId::One, NetworkNotice::OtherLeft, false},
        {"the host's stack topped", net::Role::Joiner,
         [](MatchSession&, NetworkPlay& p) { p.receive(net::GameOver{net::Role::Joiner, net::Ending::Topped}); },
         Ending::Decided, PlayerId::One, std::nullopt, false},
        {"this side leaves", net::Role::Joiner, [](MatchSession&, NetworkPlay& p) { p.leave(); }, Ending::Decided,
         PlayerId::Two, std::nullopt, true},
        {"Stop on this side", net::Role::Host, [](MatchSession& s, NetworkPlay&) { s.stop(); }, Ending::Stopped,
         std::nullopt, NetworkNotice::YouStopped, true},
        {"the connection is lost (closed, broken or silent)", net::Role::Joiner,
         [](MatchSession&, NetworkPlay& p) { p.lost(); }, Ending::Lost, std::nullopt, NetworkNotice::ConnectionLost,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        MatchSession session(clock, 1);
        NetworkPlay play(session);
        RecordingLink link;
        struct : MatchListener {
            std::optional<MatchEnd> end;
            void ended(const MatchEnd& e) override { end = e; }
        } ends;
        session.addListener(ends);
        std::optional<NetworkNotice> notice;
        play.onNotice = [&](NetworkNotice n) { notice = n; };
        play.attach(&link, c.side);
        // The host starts the match itself, while a joiner starts on the Start message, handed
        // over directly here because the recording link delivers nothing.
        if (c.side == net::Role::Host)
            play.hostStart(1, 2, std::nullopt);
        else
            play.receive(net::Start{1, 2, false, 1, 0});
        ASSERT_TRUE(session.inProgress());
        // Lets the match run for three seconds of the fake clock, so that the event meets a game
        // under way.
        clock.advance(3000);
        c.event(session, play);
        EXPECT_FALSE(session.inProgress());
        ASSERT_TRUE(ends.end);
        EXPECT_EQ(ends.end->how, c.how);
        EXPECT_EQ(ends.end->winner, c.winner);
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(link.sentLeave(), c.leaveSent);
        EXPECT_FALSE(play.playing());
        // ENDS is destroyed before SESSION, being declared after it, so it must not stay
        // registered.
        session.removeListener(ends);
    }
}

}  // namespace
