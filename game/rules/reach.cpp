#include "game/rules/reach.h"

#include <algorithm>

namespace brikx::engine {

namespace {

constexpr std::int8_t kFall = -1;
constexpr int kCells = PlanBoard::kRows * 12;

PiecePose poseOf(int poseKey)
{
    return {poseKey % 12, (poseKey / 12) % PlanBoard::kRows, poseKey / kCells + 1};
}

// Poses with the same cells share one placement: the square in every rotation, the bar and the
// two skews in rotations 1 and 3, and 2 and 4.
int placementKey(char letter, const PiecePose& p)
{
    int rotation = p.rotation;
    if (letter == 'c')
        rotation = 1;
    else if ((letter == 'd' || letter == 'f' || letter == 'g') && rotation > 2)
        rotation -= 2;
    return (rotation - 1) * kCells + p.y * 12 + p.x;
}

}  // namespace

Reach::Reach()
    : m_from(kLayers * kPoses, -1), m_move(kLayers * kPoses, kFall), m_left(kLayers * kPoses, 0),
      m_bestStamp((Schedule::kMaxLead + Schedule::kMaxCycle) * kPoses, 0),
      m_best((Schedule::kMaxLead + Schedule::kMaxCycle) * kPoses, 0), m_placed(kPoses, 0)
{
    m_layer.reserve(2048);
    m_nextLayer.reserve(2048);
}

void Reach::visit(const PiecePose& pose, int layer, int position, int left, int from, std::int8_t move)
{
    const int pk = poseKey(pose);
    const int bk = position * kPoses + pk;
    if (m_bestStamp[bk] == m_generation && m_best[bk] >= left)
        return;
    m_bestStamp[bk] = m_generation;
    m_best[bk] = std::int16_t(left);
    const int k = layer * kPoses + pk;
    m_from[k] = from;
    m_move[k] = move;
    m_left[k] = std::int16_t(left);
    (move == kFall && from >= 0 ? m_nextLayer : m_layer).push_back(k);
}

void Reach::search(const PlanBoard& board, char letter, const PiecePose& start, const Schedule& schedule)
{
    if (++m_generation == 0) {
        std::fill(m_bestStamp.begin(), m_bestStamp.end(), 0);
        std::fill(m_placed.begin(), m_placed.end(), 0);
        m_generation = 1;
    }
    m_layer.clear();
    m_nextLayer.clear();
    m_placements.clear();
    m_visited = 0;
    visit(start, 0, 0, schedule.budget(0), -1, kFall);

    int position = 0;
    for (int layer = 0; layer < kLayers && !m_layer.empty(); ++layer) {
        const int nextPosition = schedule.next(position);
        const int nextBudget = schedule.budget(nextPosition);
        // Actions in this interval, breadth first: the first arrival at a pose has the most
        // actions left, and every state added here is searched before the next interval's.
        for (std::size_t head = 0; head < m_layer.size(); ++head) {
            const int k = m_layer[head];
            ++m_visited;
            const PiecePose pose = poseOf(k % kPoses);
            const int left = m_left[k];
            const bool canFall = board.canMoveDown(letter, pose);
            if (left > 0) {
                // The square's turn changes nothing but its picture: never worth an action.
                if (letter != 'c' && board.rotationTest(letter, pose)) {
                    const PiecePose turned{pose.x, pose.y, pose.rotation % 4 + 1};
                    if (!board.collides(letter, turned))
                        visit(turned, layer, position, left - 1, k, std::int8_t(KeyAction::Turn));
                }
                if (board.canMoveRight(letter, pose))
                    visit({pose.x + 1, pose.y, pose.rotation}, layer, position, left - 1, k, std::int8_t(KeyAction::Right));
                if (board.canMoveLeft(letter, pose))
                    visit({pose.x - 1, pose.y, pose.rotation}, layer, position, left - 1, k, std::int8_t(KeyAction::Left));
                if (canFall)
                    visit({pose.x, pose.y + 1, pose.rotation}, layer, position, left - 1, k, std::int8_t(KeyAction::Down));
            }
            if (canFall) {
                if (layer + 1 < kLayers)
                    visit({pose.x, pose.y + 1, pose.rotation}, layer + 1, nextPosition, nextBudget, k, kFall);
            } else {
                const int pk = placementKey(letter, pose);
                if (m_placed[pk] != m_generation) {
                    m_placed[pk] = m_generation;
                    m_placements.push_back({pose, k});
                }
            }
        }
        m_layer.swap(m_nextLayer);
        m_nextLayer.clear();
        position = nextPosition;
    }
}

std::vector<PlannedAction> Reach::actionsTo(const Placement& placement) const
{
    std::vector<std::pair<int, std::int8_t>> chain;  // (state before the move, move)
    for (int k = placement.state; m_from[k] >= 0; k = m_from[k])
        chain.emplace_back(m_from[k], m_move[k]);
    std::reverse(chain.begin(), chain.end());
    std::vector<PlannedAction> actions;
    for (const auto& [from, move] : chain) {
        if (move != kFall)
            actions.push_back({from / kPoses, KeyAction(move), poseOf(from % kPoses)});
    }
    return actions;
}

}  // namespace brikx::engine
