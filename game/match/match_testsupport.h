// Shared set-up of the match layer's tests: what a game ended as, a person who plays by a
// seeded script on the clock, a pipe in memory that joins two network plays the way a TCP
// connection does (in order each way, each frame after its own delay, heartbeats, and the watch
// for silence), and a replay played to its end on a fresh session.
#pragma once

#include "game/match/fakeclock.h"
#include "game/match/matchsession.h"
#include "game/match/networkplay.h"
#include "game/rules/randomsource.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brikx::engine::test {

// What a player sees at the end of a game: steps, both players' counters and wells, the end.
struct Outcome {
    std::int64_t steps = 0;
    std::int64_t score[2] = {0, 0};
    std::int64_t lines[2] = {0, 0};
    int level[2] = {1, 1};
    std::vector<bool> cells;
    bool operator==(const Outcome&) const = default;
};

inline Outcome outcomeOf(const MatchSession& s)
{
    Outcome o;
    o.steps = s.steps();
    for (int i = 0; i < 2; ++i) {
        const Player& p = s.game().player(PlayerId(i));
        o.score[i] = p.score;
        o.lines[i] = p.lines;
        o.level[i] = p.level;
        for (int y = 0; y <= Playfield::kLastRow; ++y)
            for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
                o.cells.push_back(p.playfield.occupied(x, y));
    }
    return o;
}

inline void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << "steps " << o.steps << ", scores " << o.score[0] << "/" << o.score[1] << ", lines " << o.lines[0] << "/"
         << o.lines[1] << ", levels " << o.level[0] << "/" << o.level[1];
}

// One well as the other machine should see it: player WHO's counters and cells.
struct WellPicture {
    std::int64_t score = 0, lines = 0;
    int level = 1;
    std::vector<bool> cells;
    bool operator==(const WellPicture&) const = default;
};

inline WellPicture pictureOf(const Game& g, PlayerId who)
{
    WellPicture w;
    const Player& p = g.player(who);
    w.score = p.score;
    w.lines = p.lines;
    w.level = p.level;
    for (int y = 0; y <= Playfield::kLastRow; ++y)
        for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
            w.cells.push_back(p.playfield.occupied(x, y));
    return w;
}

// A person at the keys, by a seeded script: every PERIOD ms while the game runs, a move, a turn
// or (one time in DROPEVERY) a hard drop, for player WHO, through personAct.
class ScriptedPerson {
public:
    ScriptedPerson(MatchSession& session, Clock& clock, PlayerId who, std::uint64_t seed, int period = 170,
                   int dropEvery = 40)
        : m_session(session), m_who(who), m_random(seed), m_dropEvery(dropEvery)
    {
        m_ticker = clock.makeTicker([this] { press(); });
        m_ticker->setInterval(period);
        m_ticker->setEnabled(true);
    }
    void press()
    {
        if (m_session.state() != MatchState::Running)
            return;
        static constexpr KeyAction kMoves[] = {KeyAction::Left, KeyAction::Right, KeyAction::Turn, KeyAction::Down,
                                               KeyAction::TurnBack};
        const KeyAction key = m_random.uniform(m_dropEvery) == 0 ? KeyAction::HardDrop : kMoves[m_random.uniform(5)];
        m_session.personAct({m_who, key});
    }
    void stop() { m_ticker->setEnabled(false); }

private:
    MatchSession& m_session;
    PlayerId m_who;
    GameRandom m_random;
    int m_dropEvery;
    std::unique_ptr<Ticker> m_ticker;
};

// Runs CLOCK until SESSION is idle or LIMIT ms of its time have passed.
inline void runToEnd(FakeClock& clock, const std::function<bool()>& over, std::int64_t limit = 4'000'000)
{
    const std::int64_t until = clock.now() + limit;
    while (!over() && clock.now() < until)
        if (!clock.fireNext())
            break;
}

// A connection between two network plays in memory. Each direction keeps its order, as TCP
// does; frame N of a direction arrives DELAY(N) ms after it was sent, but never before the one
// sent before it, and a close arrives after every frame sent before it. Both ends send a
// heartbeat every kHeartbeatMs while open and watch for kSilenceMs of nothing, as game/net's
// session does; a stall stops every byte both ways. An end that said the end of the match and
// heard none reads on after closeAfterEnd until the other end closes, or for kDrainMs.
class Pipe {
public:
    using Delay = std::function<std::int64_t(std::size_t index)>;

    Pipe(FakeClock& clock, Delay hostToJoiner, Delay joinerToHost)
        : m_clock(clock), m_ends{End(*this, 0, std::move(hostToJoiner)), End(*this, 1, std::move(joinerToHost))}
    {
        m_ticker = clock.makeTicker([this] { tick(); });
        m_ticker->setInterval(1);
        m_ticker->setEnabled(true);
    }
    // Joins HOST's and JOINER's network plays (each with its own session) through this pipe.
    void join(NetworkPlay& host, NetworkPlay& joiner)
    {
        m_ends[0].play = &host;
        m_ends[1].play = &joiner;
        host.attach(&m_ends[0], net::Role::Host);
        joiner.attach(&m_ends[1], net::Role::Joiner);
        for (End& e : m_ends) {
            e.open = true;
            e.lastHeard = m_clock.now();
            e.lastBeat = m_clock.now();
        }
    }
    // From now on nothing travels either way.
    void stall() { m_stalled = true; }
    // The frames sent so far from the host (0) or the joiner (1) that match PREDICATE.
    std::size_t sent(int from, const std::function<bool(const net::Message&)>& predicate) const
    {
        std::size_t n = 0;
        for (const net::Message& m : m_ends[from].log)
            n += predicate(m);
        return n;
    }

private:
    static bool isEnd(const net::Message& m)
    {
        return std::holds_alternative<net::Leave>(m) || std::holds_alternative<net::GameOver>(m);
    }

    struct End : PeerLink {
        End(Pipe& owner, int which, Delay after) : pipe(&owner), side(which), delay(std::move(after)) {}
        void send(const net::Message& message) override
        {
            if (!open || drainUntil)
                return;
            endSent = endSent || isEnd(message);
            log.push_back(message);
            pipe->carry(side, message, delay(count++));
        }
        void leave() override
        {
            send(net::Leave{});
            closeAfterEnd();
        }
        void closeAfterEnd() override
        {
            if (open && endSent && !endHeard)
                drainUntil = pipe->m_clock.now() + net::kDrainMs;
            else
                close();
        }
        void close() override
        {
            if (!open)
                return;
            open = false;
            drainUntil.reset();
            pipe->carry(side, std::nullopt, 0);
        }

        Pipe* pipe;
        int side;
        Delay delay;
        NetworkPlay* play = nullptr;
        bool open = false;
        bool endSent = false;
        bool endHeard = false;
        std::optional<std::int64_t> drainUntil;
        std::size_t count = 0;
        std::int64_t lastHeard = 0;
        std::int64_t lastBeat = 0;
        std::vector<net::Message> log;
        // To the other end; nothing stands for the close.
        std::deque<std::pair<std::int64_t, std::optional<net::Message>>> inbound;
    };

    void carry(int from, std::optional<net::Message> message, std::int64_t delay)
    {
        auto& queue = m_ends[from].inbound;
        std::int64_t at = m_clock.now() + delay;
        if (!queue.empty())
            at = std::max(at, queue.back().first);
        queue.emplace_back(at, std::move(message));
    }

    void tick()
    {
        for (int from = 0; from < 2 && !m_stalled; ++from) {
            End& to = m_ends[1 - from];
            auto& queue = m_ends[from].inbound;
            while (!queue.empty() && queue.front().first <= m_clock.now()) {
                const std::optional<net::Message> message = queue.front().second;
                queue.pop_front();
                to.lastHeard = m_clock.now();
                // A side that closed reads nothing more, as a closed socket would.
                if (!to.open || !to.play)
                    continue;
                if (!message) {
                    // The other side closed: expected once the end went either way.
                    const bool expected = to.endSent || to.endHeard;
                    to.close();
                    if (!expected)
                        to.play->lost();
                    continue;
                }
                to.endHeard = to.endHeard || isEnd(*message);
                to.play->receive(*message);
            }
        }
        for (End& e : m_ends) {
            if (!e.open)
                continue;
            if (e.drainUntil && m_clock.now() >= *e.drainUntil) {
                e.close();
                continue;
            }
            if (m_clock.now() - e.lastBeat >= net::kHeartbeatMs) {
                e.lastBeat = m_clock.now();
                if (!m_stalled)
                    m_ends[1 - e.side].lastHeard = m_clock.now();
            }
            if (m_clock.now() - e.lastHeard > net::kSilenceMs) {
                e.close();
                e.play->lost();
            }
        }
    }

    FakeClock& m_clock;
    std::array<End, 2> m_ends;
    std::unique_ptr<Ticker> m_ticker;
    bool m_stalled = false;
};

// Plays REPLAY on a fresh session at SPEED to its end and gives what it ended as.
inline Outcome playBack(const Replay& replay, int speed)
{
    FakeClock clock;
    MatchSession session(clock, 12345);
    NetworkPlay peer(session);
    session.setSpeed(speed);
    session.playBack(replay, &peer);
    EXPECT_TRUE(session.inProgress());
    EXPECT_EQ(session.stepTicker().interval(), std::max(1, session.game().interval() / speed));
    runToEnd(clock, [&] { return !session.inProgress(); });
    EXPECT_FALSE(session.inProgress());
    return outcomeOf(session);
}

}  // namespace brikx::engine::test
