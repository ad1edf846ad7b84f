// The computer player's items of the game window's Extras menu: "Match against the computer"
// (the person plays player 1, the computer player 2, by every match rule), "Watch the computer
// play" (the computer plays player 1 alone until any key stops it), and "Computer's strength"
// (Easy, Normal, Hard) for both, the model's choice (kept in the Extras subkey). The items that
// start a game are enabled only while no game runs; neither kind of game is ever ranked among
// the high scores (the controller ranks only games people play).
#pragma once

#include "game/match/computersource.h"
#include "game/rules/opponent.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace brikx {
class GameModel;
}

namespace brikx::engine {

class GameController;

class OpponentItems : public QObject {
public:
    // Adds the items to EXTRAS.
    OpponentItems(GameController& controller, GameModel& model, QMenu& extras, QObject* parent = nullptr);
    ~OpponentItems() override;

    // Handlers of the items.
    void matchClick();
    void watchClick();
    void strengthClick(Strength strength);

    // The computer as a player of the window's match session.
    ComputerSource& computer() { return *m_computer; }
    // The computer's own chance: from the clock at each start, or SEED every time (tests).
    void setComputerSeed(std::optional<std::uint64_t> seed) { m_seed = seed; }

    QAction* matchItem = nullptr;
    QAction* watchItem = nullptr;
    QMenu* strengthMenu = nullptr;
    std::array<QAction*, 3> strengthItems{};  // Easy, Normal, Hard

private:
    Strength strength() const;
    void showState();

    GameController& m_controller;
    GameModel& m_model;
    std::unique_ptr<ComputerSource> m_computer;
    std::optional<std::uint64_t> m_seed;
};

}  // namespace brikx::engine
