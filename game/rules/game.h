// The rules of a whole game on the game window: both players' playfields and pieces, their
// counters, the one- and two-player starts with their handicap, the game step, stop, and the
// players' key actions. Nothing here draws, plays a sound or reads a device.
//
// How the game window drives it:
// - It owns one RandomSource (a GameRandom seeded once from the clock when the window is
//   created) and one Game built on it; the Game's playfields start reset, with no pieces.
// - "1 Player" calls startOnePlayer, "2 Players" startTwoPlayers, each with the handicap when
//   the game type is Handicap (handicapFromFields on the dialog's texts). Afterwards the
//   window reads the state it shows: each player's piece (letter, rotation, origin, next
//   letter), playfield cells and counters, and starts its step timer with interval().
// - On every tick of the step timer it calls step() once and then acts on the StepResult:
//   pictures for landings, the row-clear sound, full redraws, the game-over and win messages,
//   stopping its timers at game over, and the new interval. The step has already counted
//   everything by then, so nothing the window does afterwards can lose points, lines or a
//   level.
// - Key presses and joystick moves call act(); a turn that returns true asks for the piece's
//   picture in its new rotation. Pause is the window's own: it just stops calling step().
// - "Stop" calls stop(); the boards and counters stay as they are until the next start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "game/rules/handicap.h"
#include "game/rules/pieces.h"
#include "game/rules/playfield.h"

namespace brikx::engine {

class RandomSource;

enum class PlayerId { One = 0, Two = 1 };

enum class KeyAction {
    Turn,   // player 1: Up arrow, player 2: "s"
    Right,  // Right arrow, "d"
    Left,   // Left arrow, "a"
    Down,   // Down arrow, "x"
    // Choices a player turns on (the window sends them only then):
    TurnBack,  // turn to the rotation before, when that rotation fits where the piece stands
    HardDrop,  // fall to the landing place at once, one point a row; it locks at the next step
};

inline constexpr int kFirstInterval = 1000;   // ms, at level 1
inline constexpr int kIntervalPerLevel = 70;  // ms less for each level
inline constexpr int kMaxLevel = 15;          // no level is gained beyond it
inline constexpr int kLinesPerLevel = 10;       // rows a level in a one-player game
inline constexpr int kMatchLinesPerLevel = 20;  // rows of both players together a level in a match
// Owed rubble above this many rows arrives as this many: twenty rows already reach the entry
// row, so the game-over test holds either way and only the draws of the rows beyond would differ.
inline constexpr int kMaxRubbleDelivered = 20;
// The most rubble rows one player can be owed at once. A match owes at most four rows a step
// and a landing takes them all, so a balance beyond this comes only from a peer or a file that
// lies; it is never counted past it.
inline constexpr int kMaxRubbleOwed = 1000;

// The step interval at a level: 1000 - 70 x (level - 1) ms (20 ms at level 15).
int stepInterval(int level);

// The level rule: whether a game at LEVEL whose players have removed ALLLINES rows together
// goes up a level, at LINESPERLEVEL rows a level. Never beyond kMaxLevel.
bool levelRises(int level, std::int64_t allLines, int linesPerLevel);

// Rubble rows that removing ROWS rows in one step sends to the other player of a match.
int rubbleForRows(int rows);

// One player's side. The counters are shown in decimal by the window.
struct Player {
    Playfield playfield;
    PieceState piece;
    std::int64_t score = 0;
    int level = 1;
    std::int64_t lines = 0;
};

// What one step did to one player.
struct PlayerStep {
    bool fell = false;       // the origin row grew by one
    bool landed = false;     // the piece locked and a new one entered at (5, 0), rotation 1
    char letter = 0;         // on landing: the new current letter (its picture, rotation 1)
    char nextLetter = 0;     // on landing: the new next letter (its preview)
    int rubbleRows = 0;      // rubble rows received at this landing
    int rowsRemoved = 0;     // full rows removed in this step
};

// What one step did. The window redraws a player's whole playfield after a landing and
// clears its picture after rubble or removed rows.
struct StepResult {
    std::array<PlayerStep, 2> players{};
    bool rowClearSound = false;  // rows were removed: the row-clear sound is due (if sound is on)
    bool levelGained = false;
    bool gameOver = false;       // the game stopped in this step; the step still completed
    // In a match that ended: who is shown as the winner ("YOU WIN!" over that player's well,
    // "GAME OVER!" over the other's). When both stacks reached the top in the same step,
    // player 1. Empty when a one-player game ended: player 1 lost.
    std::optional<PlayerId> winner;
    int interval = kFirstInterval;  // ms until the next step
    // A match against a well on another machine: player 1's stack reached the top in this
    // step. The game stopped, but who won is for the match's referee to say (gameOver stays
    // false).
    bool toppedOut = false;
};

class Game {
public:
    // The generator must outlive the game; every letter and rubble draw comes from it.
    explicit Game(RandomSource& random);

    // One-player start: counters of both players to 0, 1, 0; player 1's playfield reset;
    // player 1's first piece at (5, 1), rotation 1, with a drawn letter and next letter;
    // interval 1000 ms; then the handicap, if any, for player 1. Player 2's side keeps its
    // playfield and piece.
    void startOnePlayer(std::optional<Handicap> handicap = std::nullopt);

    // Two-player start: the one-player start in full, then 20 lines a level, player 2's
    // playfield reset, player 2's first piece, and the handicap, if any, for player 2.
    void startTwoPlayers(std::optional<Handicap> handicap = std::nullopt);

    // The game step, in this order: game-over tests (player 1, then in a match player 2);
    // each player's piece falls or lands (a landing receives the rubble owed to it); full
    // rows are removed; scores, lines and the rubble balance; the level rule; one point a
    // player. Finding the game over stops the game but the step still completes.
    // Before the first start it does nothing.
    StepResult step();

    // Stop: the game no longer runs and a level again takes 10 lines. Boards, pieces and
    // counters stay as they are.
    void stop();

    // A key action for a player, whether a game runs, is paused or is over. Returns whether
    // the piece moved or turned; before the player's first piece nothing happens. A hard drop
    // scores one point for each row it drops, as the steps it skips would have.
    bool act(PlayerId who, KeyAction action);

    const Player& player(PlayerId who) const { return m_players[index(who)]; }
    // For setting up positions (tests, demonstrations); the window only reads.
    Player& player(PlayerId who) { return m_players[index(who)]; }

    // A match whose player 2 plays on another machine (a network match), from the next start on
    // until it is turned off. Player 2's side is then a picture of the other well (setRemote...):
    // startTwoPlayers leaves it empty and without a piece, and step() runs player 1 alone, by
    // the same rules. The rules that need both wells are the match's referee's (game/match):
    // step() applies no level rule and keeps no rubble balance but what oweRubble gives player
    // 1, and player 1's stack reaching the top stops the game without a winner
    // (StepResult::toppedOut).
    void setRemoteOpponent(bool remote) { m_remoteTwo = remote; }
    bool remoteOpponent() const { return m_remoteTwo; }
    // The picture of the remote player 2, as its owner tells it: the piece (its shape follows
    // the letter and rotation), the landed cells (bit i of row y: column i + 1), the counters.
    // Nothing unless the opponent is remote.
    void setRemotePiece(int x, int y, int rotation, char letter, char nextLetter);
    void setRemoteCells(const std::array<std::uint16_t, Playfield::kLastRow + 1>& rows);
    void setRemoteCounters(std::int64_t score, std::int64_t lines, int level);
    // The level the match's referee decided, for both players, and its step interval.
    void setMatchLevel(int level);
    // ROWS more rubble rows owed to player 1 (fewer when negative), received at its next
    // landing. The balance never goes past kMaxRubbleOwed either way: false when it would
    // have, and the balance then stands at that bound.
    bool oweRubble(int rows);

    bool running() const { return m_running; }
    bool twoPlayers() const { return m_twoPlayers; }
    int linesPerLevel() const { return m_linesPerLevel; }
    // Positive: rubble rows owed to player 2; negative: owed to player 1.
    int rubbleBalance() const { return m_rubbleBalance; }
    int interval() const { return m_interval; }

private:
    static std::size_t index(PlayerId who) { return who == PlayerId::Two ? 1 : 0; }
    void placeFirstPiece(Player& p);
    void applyHandicap(Player& p, const Handicap& handicap, bool shrinkInterval);
    void fallOrLand(PlayerId who, PlayerStep& out);
    // Removes PLAYER's full rows and scores them; returns how many went.
    int clearAndScore(Player& player);

    RandomSource& m_random;
    std::array<Player, 2> m_players{};
    bool m_running = false;
    bool m_twoPlayers = false;
    int m_linesPerLevel = 10;
    int m_rubbleBalance = 0;
    int m_interval = kFirstInterval;
    bool m_remoteTwo = false;
};

}  // namespace brikx::engine
