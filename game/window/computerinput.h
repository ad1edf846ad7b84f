// The computer player as a source of the game window's action stream: it plays one player's
// side through the controller, like a person's keys. Its actions come at the slots of its pace
// (game/rules/pace.h), timed from the game's own steps, and never closer together than its
// period even when a timer fires late. It rests while the game is paused and stops when the
// game ends or is stopped.
#pragma once

#include "game/rules/opponent.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace brikx {
class GameModel;
}

namespace brikx::engine {

class GameController;

class ComputerInput : public QObject {
public:
    ComputerInput(GameController& controller, GameModel& model, QObject* parent = nullptr);
    ~ComputerInput() override;

    // The computer takes WHO's side of the game the controller has just started, playing at
    // STRENGTH; SEED is its own chance (its worse choices), apart from the game's.
    void begin(Strength strength, PlayerId who, std::uint64_t seed);
    // It lets go of the game.
    void end();
    bool playing() const { return m_player != nullptr; }
    const ComputerPlayer* player() const { return m_player.get(); }

    // Takes the slots of the current interval that are still to come, at once: for a game
    // stepped by hand (tests), where no time passes and no event is processed.
    void playInterval();

private:
    void beforeStep();
    // Looks at the game after a step, once for each step however often it is asked.
    void afterStep();
    void startInterval();
    void armSlot();
    void slot();
    // Takes the next slot; returns whether an action was handed over.
    bool takeSlot();
    void sessionChanged();

    GameController& m_controller;
    GameModel& m_model;
    std::unique_ptr<ComputerPlayer> m_player;
    QTimer m_slotTimer;
    QElapsedTimer m_clock;
    qint64 m_intervalStart = 0;
    qint64 m_lastAction = 0;
    int m_interval = 0;
    int m_slot = 0;  // the next slot of the current interval
    std::int64_t m_seenSteps = 0;
    bool m_paused = false;
};

}  // namespace brikx::engine
