// Test support for the rules: a random source that answers from a script, so a test can say
// which letter comes next or where a rubble row's hole goes, and rows written as text.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/game.h"
#include "game/rules/playfield.h"
#include "game/rules/randomsource.h"

namespace brikx::engine {

class ScriptedRandom : public RandomSource {
public:
    ScriptedRandom() = default;
    explicit ScriptedRandom(std::vector<int> values) : m_values(values.begin(), values.end()) {}

    void push(std::vector<int> values) { m_values.insert(m_values.end(), values.begin(), values.end()); }

    // The next scripted value (reduced below count), or 0 when the script has run out.
    int uniform(int count) override
    {
        m_asked.push_back(count);
        if (m_values.empty())
            return 0;
        const int value = m_values.front();
        m_values.pop_front();
        return count > 0 ? value % count : 0;
    }

    // The bounds asked for so far, in order: 7 for a letter, 2 for a fill cell, 10 for a hole.
    const std::vector<int>& asked() const { return m_asked; }
    std::size_t remaining() const { return m_values.size(); }

private:
    std::deque<int> m_values;
    std::vector<int> m_asked;
};

// Sets the playing-area cells of row y from ten characters: '#' occupied, anything else empty.
inline void setRow(Playfield& field, int y, std::string_view cells)
{
    for (int i = 0; i < 10 && i < static_cast<int>(cells.size()); ++i)
        field.setCell(Playfield::kFirstColumn + i, y, cells[i] == '#');
}

// Row y's playing-area cells as ten characters, '#' occupied and '.' empty.
inline std::string rowText(const Playfield& field, int y)
{
    std::string text;
    for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
        text += field.occupied(x, y) ? '#' : '.';
    return text;
}

inline int occupiedInRow(const Playfield& field, int y)
{
    int count = 0;
    for (int x = Playfield::kFirstColumn; x <= Playfield::kLastColumn; ++x)
        count += field.cell(x, y);
    return count;
}

// Puts a player's falling piece at (x, y) with the given letter and rotation.
inline void placePiece(Player& p, char letter, int rotation, int x, int y)
{
    p.piece.letter = letter;
    p.piece.rotation = rotation;
    p.piece.x = x;
    p.piece.y = y;
    p.piece.SetShape(letter, rotation);
}

// The last `rows` rows (at most 4) full but for column 1, and an upright bar in column 1 that
// lands on the floor at the next step and completes them.
inline void prepareClear(Player& p, int rows)
{
    for (int y = 21 - rows; y <= 20; ++y)
        setRow(p.playfield, y, ".#########");
    placePiece(p, 'd', 1, 1, 17);
}

}  // namespace brikx::engine
