#include "game/rules/game.h"

#include <algorithm>
#include <cstdlib>

#include "game/rules/randomsource.h"

namespace brikx::engine {

namespace {

constexpr int kEntryColumn = 5;

// Rubble rows that clearing n rows in one step sends to the other player.
int rubbleFor(int rowsRemoved)
{
    switch (rowsRemoved) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 4;
    }
}

}  // namespace

int rubbleForRows(int rows) { return rubbleFor(rows); }

int stepInterval(int level)
{
    return kFirstInterval - kIntervalPerLevel * (level - 1);
}

bool levelRises(int level, std::int64_t allLines, int linesPerLevel)
{
    return level < kMaxLevel && allLines >= std::int64_t{linesPerLevel} * level;
}

Game::Game(RandomSource& random) : m_random(random) {}

void Game::placeFirstPiece(Player& p)
{
    PieceState& piece = p.piece;
    piece.present = true;
    piece.x = kEntryColumn;
    piece.y = 1;
    piece.rotation = 1;
    piece.letter = drawLetter(m_random);
    // The drawn letter is the next letter for a moment, so that TakeNextPiece gives the piece
    // its shape and draws the letter after it.
    piece.nextLetter = piece.letter;
    piece.nextIndex = letterIndex(piece.letter);
    piece.TakeNextPiece(m_random);
}

void Game::applyHandicap(Player& p, const Handicap& handicap, bool shrinkInterval)
{
    const int lines = std::clamp(handicap.lines, kMinHandicapLines, kMaxHandicapLines);
    const int level = std::clamp(handicap.level, kMinStartingLevel, kMaxStartingLevel);
    if (lines > 0)
        p.playfield.AddRubbleRows(lines, true, m_random);
    if (level > 1) {
        if (shrinkInterval)
            m_interval = stepInterval(level);
        p.level = level;
    }
}

void Game::startOnePlayer(std::optional<Handicap> handicap)
{
    m_linesPerLevel = kLinesPerLevel;
    m_twoPlayers = false;
    m_rubbleBalance = 0;
    for (Player& p : m_players) {
        p.score = 0;
        p.level = 1;
        p.lines = 0;
    }
    Player& p1 = m_players[0];
    p1.playfield.reset();
    m_running = true;
    m_interval = kFirstInterval;
    placeFirstPiece(p1);
    if (handicap)
        applyHandicap(p1, *handicap, true);
}

void Game::startTwoPlayers(std::optional<Handicap> handicap)
{
    startOnePlayer(handicap);
    m_linesPerLevel = kMatchLinesPerLevel;
    m_twoPlayers = true;
    Player& p2 = m_players[1];
    p2.playfield.reset();
    if (m_remoteTwo) {
        // Its owner draws its pieces and its rubble and tells what they are.
        p2.piece = PieceState{};
        return;
    }
    placeFirstPiece(p2);
    if (handicap)
        applyHandicap(p2, *handicap, false);
}

void Game::setMatchLevel(int level)
{
    level = std::clamp(level, 1, kMaxLevel);
    m_players[0].level = level;
    m_players[1].level = level;
    m_interval = stepInterval(level);
}

void Game::setRemotePiece(int x, int y, int rotation, char letter, char nextLetter)
{
    if (!m_remoteTwo)
        return;
    PieceState& piece = m_players[1].piece;
    piece.present = true;
    piece.x = x;
    piece.y = y;
    piece.rotation = rotation;
    piece.letter = letter;
    piece.nextLetter = nextLetter;
    piece.nextIndex = letterIndex(nextLetter);
    piece.SetShape(letter, rotation);
}

void Game::setRemoteCells(const std::array<std::uint16_t, Playfield::kLastRow + 1>& rows)
{
    if (!m_remoteTwo)
        return;
    Playfield& field = m_players[1].playfield;
    for (int y = 0; y <= Playfield::kLastRow; ++y)
        for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
            field.setCell(x, y, (rows[std::size_t(y)] >> (x - Playfield::kFirstColumn)) & 1);
}

void Game::setRemoteCounters(std::int64_t score, std::int64_t lines, int level)
{
    if (!m_remoteTwo)
        return;
    Player& p2 = m_players[1];
    p2.score = score;
    p2.lines = lines;
    p2.level = level;
}

bool Game::oweRubble(int rows)
{
    // In 64 bits, so that no count of frames can wrap the balance around.
    const std::int64_t balance = std::int64_t{m_rubbleBalance} - rows;
    m_rubbleBalance = int(std::clamp<std::int64_t>(balance, -kMaxRubbleOwed, kMaxRubbleOwed));
    return m_rubbleBalance == balance;
}

void Game::stop()
{
    m_running = false;
    m_linesPerLevel = kLinesPerLevel;
}

void Game::fallOrLand(PlayerId who, PlayerStep& out)
{
    Player& p = m_players[index(who)];
    PieceState& piece = p.piece;
    if (canMoveDown(p.playfield, piece)) {
        ++piece.y;
        out.fell = true;
        return;
    }
    lock(p.playfield, piece);
    piece.x = kEntryColumn;
    piece.y = 0;
    piece.rotation = 1;
    piece.letter = piece.nextLetter;
    piece.TakeNextPiece(m_random);
    out.landed = true;
    out.letter = piece.letter;
    out.nextLetter = piece.nextLetter;

    // Everything owed is received at one's own landing, before this step removes rows; what
    // is owed beyond a full well arrives as a full well.
    if (!m_twoPlayers)
        return;
    const bool owed = who == PlayerId::One ? m_rubbleBalance < 0 : m_rubbleBalance > 0;
    if (owed) {
        const int rows = std::min(std::abs(m_rubbleBalance), kMaxRubbleDelivered);
        out.rubbleRows = rows;
        p.playfield.AddRubbleRows(rows, false, m_random);
        m_rubbleBalance = 0;
    }
}

int Game::clearAndScore(Player& player)
{
    const int n = player.playfield.ClearFullRows();
    if (n > 0) {
        player.score += 25 * n * n;
        player.lines += n;
    }
    return n;
}

StepResult Game::step()
{
    StepResult result;
    result.interval = m_interval;
    if (!m_players[0].piece.present)
        return result;

    // Stopping at game over sets the level back to 10 lines, but this step still belongs to
    // the match it ends and keeps counting levels by the match's rule.
    const int linesPerLevel = m_linesPerLevel;
    // The players whose wells are played here; a remote well is its owner's to step.
    const int localPlayers = m_twoPlayers && !m_remoteTwo ? 2 : 1;
    // Whether this game decides what needs both wells (rubble balance, level, winner).
    const bool decidesMatch = !m_remoteTwo;

    if (m_players[0].playfield.gameOver()) {
        if (decidesMatch) {
            result.gameOver = true;
            if (m_twoPlayers)
                result.winner = PlayerId::Two;
        } else {
            result.toppedOut = true;
        }
        stop();
    }
    if (localPlayers == 2 && m_players[1].playfield.gameOver()) {
        // Runs after player 1's test, so when both stacks are full player 1 is the winner.
        result.gameOver = true;
        result.winner = PlayerId::One;
        stop();
    }

    for (int i = 0; i < localPlayers; ++i)
        fallOrLand(PlayerId(i), result.players[std::size_t(i)]);

    bool anyRemoved = false;
    for (int i = 0; i < localPlayers; ++i) {
        const int n = clearAndScore(m_players[std::size_t(i)]);
        result.players[std::size_t(i)].rowsRemoved = n;
        if (n == 0)
            continue;
        anyRemoved = true;
        if (m_twoPlayers && decidesMatch)
            oweRubble(i == 0 ? -rubbleFor(n) : rubbleFor(n));
    }

    if (anyRemoved) {
        result.rowClearSound = true;
        Player& p1 = m_players[0];
        Player& p2 = m_players[1];
        const std::int64_t allLines = p1.lines + (m_twoPlayers ? p2.lines : 0);
        if (decidesMatch && levelRises(p1.level, allLines, linesPerLevel)) {
            ++p1.level;
            // In a one-player game player 2's counters stay as the start set them.
            if (m_twoPlayers)
                ++p2.level;
            m_interval -= kIntervalPerLevel;
            result.levelGained = true;
        }
    }

    for (int i = 0; i < localPlayers; ++i)
        m_players[std::size_t(i)].score += 1;

    result.interval = m_interval;
    return result;
}

bool Game::act(PlayerId who, KeyAction action)
{
    if (m_remoteTwo && who == PlayerId::Two)
        return false;  // that piece is played on the other machine
    Player& p = m_players[index(who)];
    PieceState& piece = p.piece;
    if (!piece.present)
        return false;
    switch (action) {
    case KeyAction::Turn:
        if (!RotationTest(p.playfield, piece))
            return false;
        piece.rotation = piece.rotation % 4 + 1;
        piece.SetShape(piece.letter, piece.rotation);
        return true;
    case KeyAction::Right:
        if (!canMoveRight(p.playfield, piece))
            return false;
        ++piece.x;
        return true;
    case KeyAction::Left:
        if (!canMoveLeft(p.playfield, piece))
            return false;
        --piece.x;
        return true;
    case KeyAction::Down:
        if (!canMoveDown(p.playfield, piece))
            return false;
        ++piece.y;
        return true;
    case KeyAction::TurnBack:
        return turnBack(p.playfield, piece);
    case KeyAction::HardDrop: {
        const int rows = landingRow(p.playfield, piece) - piece.y;
        if (rows <= 0)
            return false;
        piece.y += rows;
        p.score += rows;
        return true;
    }
    }
    return false;
}

}  // namespace brikx::engine
