/*
 * Finds where a falling piece can come to rest, and which key actions bring it to a chosen resting
 * place, under a schedule that limits the actions between falls. search sweeps the rows downwards
 * and treats all columns of a row at once as bit masks; pathTo walks single poses breadth first
 * and follows back links to rebuild the actions. Both begin with nextGeneration and fitPiece,
 * because the stamps and m_fit are valid for one run only. They share the member buffers, and the
 * list search returns is overwritten by the next search.
 */
#include "game/rules/reach.h"

#include <algorithm>

namespace brikx::engine {

namespace {

// Marks in m_move a fall that no key caused, so it must differ from every KeyAction value stored
// there.
constexpr std::int8_t kFall = -1;
constexpr int kCells = PlanBoard::kRows * 12;
constexpr int kPositions = Schedule::kMaxLead + Schedule::kMaxCycle;

// Takes a pose index apart into column, row and rotation, the last counted from 1. Key 17 gives
// column 5 (17 % 12), row 1 (17 / 12) and rotation 1. It must stay the inverse of poseKey.
PiecePose poseOf(int poseKey)
{
    return {poseKey % 12, (poseKey / 12) % PlanBoard::kRows, poseKey / kCells + 1};
}

// Gives rotations that cover the same cells one common number: all of 'c' become 1, and for 'd',
// 'f' and 'g' 3 becomes 1 and 4 becomes 2. Other letters keep their rotations apart.
int cellRotation(char letter, int rotation)
{
    if (letter == 'c')
        return 1;
    if ((letter == 'd' || letter == 'f' || letter == 'g') && rotation > 2)
        return rotation - 2;
    return rotation;
}

}  // namespace

bool sameCells(char letter, const PiecePose& a, const PiecePose& b)
{
    return a.x == b.x && a.y == b.y && cellRotation(letter, a.rotation) == cellRotation(letter, b.rotation);
}

Reach::Reach()
    : m_bestStamp(kPositions * kPoses, 0), m_best(kPositions * kPoses, 0),
      m_from(kLayers * kPoses, -1), m_move(kLayers * kPoses, kFall), m_left(kLayers * kPoses, 0)
{
    // Arrivals are kept by address while a row is searched: room for every schedule position.
    m_row.reserve(kPositions);
    m_below.reserve(kPositions);
    m_layer.reserve(2048);
    m_nextLayer.reserve(2048);
}

// Fills m_fit for one board and letter: bit x of m_fit[rotation - 1][y] is set if the piece fits
// with its origin at (x, y).
void Reach::fitPiece(const PlanBoard& board, char letter)
{
    for (int rotation = 1; rotation <= 4; ++rotation) {
        const ShapeMasks& shape = shapeMasks(letter, rotation);
        // Row kRows is included because a fall from the last row is tested at y + 1.
        for (int y = 0; y <= PlanBoard::kRows; ++y) {
            std::uint32_t blocked = 0;
            for (int i = 0; i < shape.height; ++i) {
                const std::uint32_t row = board.row(y + i);
                // Shifting by the cell's offset moves the obstacle to the origin it rules out: a
                // cell at offset 2 and an occupied column 5 block x = 3.
                for (std::uint32_t bits = shape.rows[i]; bits; bits &= bits - 1)
                    blocked |= row >> __builtin_ctz(bits);
            }
            m_fit[rotation - 1][y] = ~blocked & PlanBoard::kFullRow;
        }
    }
}

// Tests only the extra room a turn needs; the caller also checks that the turned piece fits.
// search has the same rule as a column mask in turnable, and the two must agree, or search could
// offer places that pathTo cannot reach.
bool Reach::canTurn(const PlanBoard& board, char letter, const PiecePose& p) const
{
    if (letter == 'd')
        return board.rotationTest(letter, p);
    // The rules test the cells one column right in rotations 1 and 3, one row down in 2 and 4.
    return p.rotation % 2 == 1 ? fits(p.x + 1, p.y, p.rotation) : fits(p.x, p.y + 1, p.rotation);
}

// Makes all entries of m_best stale at once by changing the generation, without clearing the
// table. When the counter comes round to 0, old stamps could match again, so they are wiped; 0
// itself stays reserved for entries never written.
void Reach::nextGeneration()
{
    if (++m_generation == 0) {
        std::fill(m_bestStamp.begin(), m_bestStamp.end(), 0);
        m_generation = 1;
    }
    m_visited = 0;
}

// Records a pose only if it is new for this schedule position or arrives with more actions left.
// After an arrival with 3 left, one with 2 or 3 is refused and one with 4 accepted. Refusing
// equals is also what ends pathTo when moves cost nothing.
bool Reach::improve(int future, const PiecePose& pose, int left)
{
    const int k = future * kPoses + poseKey(pose);
    if (m_bestStamp[k] == m_generation && m_best[k] >= left)
        return false;
    m_bestStamp[k] = m_generation;
    m_best[k] = std::int16_t(left);
    return true;
}

// Finds the group of arrivals for one schedule position, or takes the next slot for it. Slots are
// reused from row to row, and only masks up to the old maxLeft are cleared, so whoever writes
// masks[l] must raise maxLeft to at least l.
Reach::Arrivals& Reach::arrivalsFor(std::vector<Arrivals>& row, int& used, int future)
{
    for (int i = 0; i < used; ++i) {
        if (row[i].future == future)
            return row[i];
    }
    if (used == int(row.size()))
        row.emplace_back();
    Arrivals& a = row[used++];
    for (int l = 0; l <= a.maxLeft; ++l)
        a.masks[l] = {};
    a.future = future;
    a.maxLeft = -1;
    return a;
}

const std::vector<PiecePose>& Reach::search(const PlanBoard& board, char letter, const PiecePose& start,
                                            const Schedule& schedule)
{
    nextGeneration();
    fitPiece(board, letter);
    m_placements.clear();
    const bool unlimited = schedule.budget(0) >= Schedule::kUnlimited;
    // Without a limit the single level 0 is enough; otherwise budgets are capped at kMaxLeft, the
    // highest level kept.
    auto budget = [&](int position) { return unlimited ? 0 : std::min(schedule.budget(position), kMaxLeft); };
    // Turns the rules allow, per rotation, as a mask of columns.
    auto turnable = [&](int y, int r) -> std::uint32_t {
        if (letter == 'c')
            return 0;  // the square's turn changes nothing but its picture
        if (letter == 'd') {
            // Bit x of a shifted row stands for column x + shift. An odd rotation needs columns x
            // + 1 to x + 3 free in row y and column x + 1 free in the three rows below.
            auto open = [&](int yy) { return ~board.row(yy) & PlanBoard::kFullRow; };
            if (r % 2 == 1)
                return (open(y) >> 1) & (open(y) >> 2) & (open(y) >> 3) & (open(y + 1) >> 1) & (open(y + 2) >> 1) & (open(y + 3) >> 1);
            return open(y + 1) & open(y + 2) & open(y + 3);
        }
        return r % 2 == 1 ? m_fit[r - 1][y] >> 1 : m_fit[r - 1][y + 1];
    };
    // Places already reported, by row and cell rotation, so that the same cells reached in two
    // rotations or at two schedule positions are listed once.
    std::array<std::array<std::uint32_t, 4>, PlanBoard::kRows + 1> placed{};
    if (!fits(start.x, start.y, start.rotation)) {
        // Entered on occupied cells: it goes nowhere, and the game is as good as over.
        m_placements.push_back(start);
        return m_placements;
    }

    int rowUsed = 0;
    int belowUsed = 0;
    {
        Arrivals& a = arrivalsFor(m_row, rowUsed, schedule.next(0));
        const int left = budget(0);
        a.maxLeft = left;
        a.masks[left][start.rotation - 1] = (1u << start.x) & m_fit[start.rotation - 1][start.y];
    }
    // A piece never rises, so each row is finished before the next: m_row holds the arrivals in
    // row y, m_below collects those for y + 1.
    for (int y = start.y; y < PlanBoard::kRows && rowUsed > 0; ++y) {
        belowUsed = 0;
        for (int g = 0; g < rowUsed; ++g) {
            Arrivals& in = m_row[g];
            const int future = in.future;
            std::array<std::uint32_t, 4> seen{};
            std::array<std::uint32_t, 4> spread{};  // reached in this row with one action less
            // From most to fewest actions left: a pose in seen was reached with at least as many,
            // so meeting it again can add nothing.
            for (int left = in.maxLeft; left >= 0; --left) {
                std::array<std::uint32_t, 4> cur;
                for (int r = 0; r < 4; ++r) {
                    cur[r] = (in.masks[left][r] | spread[r]) & ~seen[r];
                    spread[r] = 0;
                }
                // Without a pace limit a row's slides and turns cost nothing: spread them all here.
                for (bool grew = unlimited; grew;) {
                    // Repeats until a pass adds no column or rotation, since a turn may open a
                    // slide and a slide a turn.
                    grew = false;
                    for (int r = 0; r < 4; ++r) {
                        const std::uint32_t side = ((cur[r] << 1) | (cur[r] >> 1)) & m_fit[r][y];
                        const int t = (r + 1) % 4;
                        const std::uint32_t turned = cur[r] & turnable(y, r + 1) & m_fit[t][y];
                        if ((side | cur[r]) != cur[r] || (turned | cur[t]) != cur[t])
                            grew = true;
                        cur[r] |= side;
                        cur[t] |= turned;
                    }
                }
                bool any = false;
                for (int r = 0; r < 4; ++r) {
                    seen[r] |= cur[r];
                    any = any || cur[r];
                    m_visited += __builtin_popcount(cur[r]);
                }
                if (!any)
                    continue;
                Arrivals* down = nullptr;
                for (int r = 0; r < 4; ++r) {
                    if (!cur[r])
                        continue;
                    const std::uint32_t falls = cur[r] & m_fit[r][y + 1];
                    const std::uint32_t locks = cur[r] & ~m_fit[r][y + 1];
                    // A slide, turn or key drop uses one action. Slides and turns stay in this row
                    // for the next lower level; the drop goes to the row below but keeps the same
                    // future, as the interval has not ended.
                    if (left > 0 && !unlimited) {
                        spread[r] |= ((cur[r] << 1) | (cur[r] >> 1)) & m_fit[r][y];
                        const int t = (r + 1) % 4;
                        spread[t] |= cur[r] & turnable(y, r + 1) & m_fit[t][y];
                        if (falls) {
                            if (!down)
                                down = &arrivalsFor(m_below, belowUsed, future);
                            down->masks[left - 1][r] |= falls;
                            down->maxLeft = std::max(down->maxLeft, left - 1);
                        }
                    }
                    if (falls) {
                        // A step's fall: the next interval, with its whole budget.
                        Arrivals& fall = arrivalsFor(m_below, belowUsed, schedule.next(future));
                        const int full = budget(future);
                        fall.masks[full][r] |= falls;
                        fall.maxLeft = std::max(fall.maxLeft, full);
                    }
                    if (locks) {
                        // Counted from 0 here, so for 'f' rotations 1 and 3 share slot 0 and the
                        // first one found is reported.
                        const int cr = cellRotation(letter, r + 1) - 1;
                        for (std::uint32_t bits = locks & ~placed[y][cr]; bits; bits &= bits - 1)
                            m_placements.push_back({__builtin_ctz(bits), y, r + 1});
                        placed[y][cr] |= locks;
                    }
                }
                if (left > 0 && !unlimited) {
                    for (int r = 0; r < 4; ++r)
                        spread[r] &= ~seen[r];
                }
            }
        }
        // Swapping exchanges the buffers with their reserved room, so neither vector has to grow
        // in the next row.
        m_row.swap(m_below);
        rowUsed = belowUsed;
    }
    return m_placements;
}

// Enters a pose with its back link if improve accepts it. Key moves join the current layer and
// falls the next one; the start also carries kFall, but its from of -1 keeps it in the current
// layer.
void Reach::visitLayer(const PiecePose& pose, int layer, int future, int left, int from, std::int8_t move)
{
    if (!improve(future, pose, left))
        return;
    const int k = layer * kPoses + poseKey(pose);
    m_from[k] = from;
    m_move[k] = move;
    m_left[k] = std::int16_t(left);
    (move == kFall && from >= 0 ? m_nextLayer : m_layer).push_back(k);
}

// Searches layer by layer, where a layer is the number of timed falls so far, so the path found
// needs the fewest of them. Returns the key actions in order, each with its layer and the pose
// before it.
std::vector<PlannedAction> Reach::pathTo(const PlanBoard& board, char letter, const PiecePose& start,
                                         const Schedule& schedule, const PiecePose& target)
{
    nextGeneration();
    fitPiece(board, letter);
    m_layer.clear();
    m_nextLayer.clear();
    // With no limit a move costs nothing, so left never runs out and improve alone stops repeats.
    const int cost = schedule.budget(0) >= Schedule::kUnlimited ? 0 : 1;
    visitLayer(start, 0, schedule.next(0), schedule.budget(0), -1, kFall);

    int found = -1;
    int position = 0;
    for (int layer = 0; layer < kLayers && !m_layer.empty() && found < 0; ++layer) {
        const int future = schedule.next(position);
        const int afterThat = schedule.next(future);
        const int nextBudget = schedule.budget(future);
        // Breadth first within the interval: the first arrival at a pose is the one with the
        // fewest actions, so the most left.
        for (std::size_t head = 0; head < m_layer.size(); ++head) {
            // Read by index, because visitLayer may append to m_layer during this loop and move
            // its storage.
            const int k = m_layer[head];
            ++m_visited;
            const PiecePose p = poseOf(k % kPoses);
            const int left = m_left[k];
            const bool canFall = fits(p.x, p.y + 1, p.rotation);
            // Only a pose that can fall no further counts as arrived; passing through the target's
            // cells in the air is impossible to lock. For 'd', rotation 3 also meets a target in
            // rotation 1.
            if (!canFall && sameCells(letter, p, target)) {
                found = k;
                break;
            }
            if (left > 0) {
                // The rotation after 4 is 1: 4 % 4 + 1.
                if (letter != 'c' && canTurn(board, letter, p) && fits(p.x, p.y, p.rotation % 4 + 1))
                    visitLayer({p.x, p.y, p.rotation % 4 + 1}, layer, future, left - cost, k, std::int8_t(KeyAction::Turn));
                if (fits(p.x + 1, p.y, p.rotation))
                    visitLayer({p.x + 1, p.y, p.rotation}, layer, future, left - cost, k, std::int8_t(KeyAction::Right));
                if (fits(p.x - 1, p.y, p.rotation))
                    visitLayer({p.x - 1, p.y, p.rotation}, layer, future, left - cost, k, std::int8_t(KeyAction::Left));
                if (canFall)
                    visitLayer({p.x, p.y + 1, p.rotation}, layer, future, left - cost, k, std::int8_t(KeyAction::Down));
            }
            // The timed fall opens the next interval with its full budget. The bound keeps the
            // layer within the m_from, m_move and m_left tables.
            if (canFall && layer + 1 < kLayers)
                visitLayer({p.x, p.y + 1, p.rotation}, layer + 1, afterThat, nextBudget, k, kFall);
        }
        m_layer.swap(m_nextLayer);
        m_nextLayer.clear();
        position = future;
    }
    // Empty both when the target is out of reach and when the piece gets there by falling alone.
    std::vector<PlannedAction> actions;
    if (found < 0)
        return actions;
    std::vector<std::pair<int, std::int8_t>> chain;  // (state before the move, move)
    // The links run from the target back to the start, whose link is -1, so the chain is reversed
    // afterwards.
    for (int k = found; m_from[k] >= 0; k = m_from[k])
        chain.emplace_back(m_from[k], m_move[k]);
    std::reverse(chain.begin(), chain.end());
    for (const auto& [from, move] : chain) {
        // Timed falls happen without a key and are left out; they still show in the layer number,
        // from / kPoses, of the later actions.
        if (move != kFall)
            actions.push_back({from / kPoses, KeyAction(move), poseOf(from % kPoses)});
    }
    return actions;
}

}  // namespace brikx::engine
