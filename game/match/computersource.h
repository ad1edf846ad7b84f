// The computer player as a player of a match session: it plays its slot through the session,
// like a person's keys. Its actions come at the slots of its pace (game/rules/pace.h), timed
// from the game's own steps on the session's clock, and never closer together than its period
// even when a tick comes late. It rests while the game is paused and lets go when the game ends.
#pragma once

#include "game/match/clock.h"
#include "game/match/playersource.h"
#include "game/rules/opponent.h"

#include <cstdint>
#include <memory>

namespace brikx::engine {

class MatchSession;

class ComputerSource : public PlayerSource {
public:
    ComputerSource(MatchSession& session, Clock& clock);
    ~ComputerSource() override;

    Kind kind() const override { return Kind::Computer; }

    // Takes WHO's slot and the game just started there, playing at STRENGTH; SEED is its own
    // chance (its worse choices), apart from the game's.
    void begin(Strength strength, PlayerId who, std::uint64_t seed);
    // Lets go of the game (its slot stays bound until the next start binds another).
    void end();
    bool playing() const { return m_player != nullptr; }
    const ComputerPlayer* player() const { return m_player.get(); }

    // Takes the slots of the current interval that are still to come, at once: for a game
    // stepped by hand (tests), where no time passes.
    void playInterval();

    void beforeStep(std::int64_t step) override;
    void stepped(const StepResult& result) override;
    void paused(bool paused) override;
    void ended(const MatchEnd& end) override;

private:
    // Looks at the game after a step, once for each step however often it is asked.
    void afterStep();
    void startInterval();
    void armSlot();
    void slot();
    bool takeSlot();

    MatchSession& m_session;
    Clock& m_clock;
    std::unique_ptr<Ticker> m_slotTimer;
    std::unique_ptr<ComputerPlayer> m_player;
    std::int64_t m_intervalStart = 0;
    std::int64_t m_lastAction = 0;
    int m_interval = 0;
    int m_slot = 0;  // the next slot of the current interval
    std::int64_t m_seenSteps = 0;
    bool m_paused = false;
};

}  // namespace brikx::engine
