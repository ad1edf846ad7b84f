// The planner: where a piece can go by the rules' own actions at a pace, what a well is worth,
// and the place it chooses on wells where the right move is known. Every plan is played back
// through the rules (Game::act and Game::step) to show that it lands where the planner said.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "game/rules/opponent.h"
#include "game/rules/opponentweights.h"
#include "game/rules/planner.h"
#include "game/rules/rules_testsupport.h"

namespace brikx::engine {
namespace {

using Rows = std::initializer_list<std::pair<int, std::string_view>>;

Playfield fieldOf(Rows rows)
{
    Playfield field;
    for (const auto& [y, text] : rows)
        setRow(field, y, text);
    return field;
}

// Rows FIRST to LAST all set to TEXT.
Playfield& fill(Playfield& field, int first, int last, std::string_view text)
{
    for (int y = first; y <= last; ++y)
        setRow(field, y, text);
    return field;
}

bool found(const Reach& reach, const PiecePose& pose)
{
    return std::find(reach.placements().begin(), reach.placements().end(), pose) != reach.placements().end();
}

PiecePose poseOf(const PieceState& piece) { return {piece.x, piece.y, piece.rotation}; }

struct Landing {
    PiecePose pose;
    int rowsRemoved = -1;
    int holes = 0;
};

// Plays ACTIONS through the rules: the piece LETTER at START on FIELD, each action in its
// interval, one step between intervals, until the piece locks.
Landing playThrough(const Playfield& field, char letter, const PiecePose& start, const std::vector<PlannedAction>& actions)
{
    GameRandom random(1);
    Game game(random);
    game.startOnePlayer();
    Player& p = game.player(PlayerId::One);
    p.playfield = field;
    placePiece(p, letter, start.rotation, start.x, start.y);
    std::size_t next = 0;
    for (int interval = 0; interval < 40; ++interval) {
        for (; next < actions.size() && actions[next].interval == interval; ++next) {
            EXPECT_EQ(actions[next].before, poseOf(p.piece)) << "action " << next;
            EXPECT_TRUE(game.act(PlayerId::One, actions[next].key)) << "action " << next << " refused";
        }
        const PiecePose before = poseOf(p.piece);
        const StepResult r = game.step();
        if (r.players[0].landed) {
            EXPECT_EQ(next, actions.size()) << "landed before the plan was done";
            return {before, r.players[0].rowsRemoved, int(wellFeatures(PlanBoard(p.playfield)).holes)};
        }
    }
    ADD_FAILURE() << "the piece never landed";
    return {};
}

Schedule unlimited() { return scheduleFrom(Pace{}, 1000, 0, 0); }

constexpr PiecePose kEntry{5, 0, 1};

TEST(PlanBoardTest, TestsAnswerAsTheRulesOnEveryPose)
{
    Playfield field = fieldOf({{14, "...#......"}, {16, "#.....##.."}, {18, "##..#....#"}, {19, "###.##.###"}, {20, "####.#####"}});
    const PlanBoard board(field);
    for (int letter = 0; letter < kLetterCount; ++letter) {
        for (int rotation = 1; rotation <= 4; ++rotation) {
            for (int y = 0; y <= 20; ++y) {
                for (int x = 1; x <= 10; ++x) {
                    PieceState piece;
                    piece.letter = letterFromIndex(letter);
                    piece.rotation = rotation;
                    piece.x = x;
                    piece.y = y;
                    piece.SetShape(piece.letter, rotation);
                    const PiecePose pose{x, y, rotation};
                    SCOPED_TRACE(std::string(1, piece.letter) + std::to_string(rotation) + " at " + std::to_string(x) + "," + std::to_string(y));
                    ASSERT_EQ(board.canMoveRight(piece.letter, pose), canMoveRight(field, piece));
                    ASSERT_EQ(board.canMoveLeft(piece.letter, pose), canMoveLeft(field, piece));
                    ASSERT_EQ(board.canMoveDown(piece.letter, pose), canMoveDown(field, piece));
                    ASSERT_EQ(board.rotationTest(piece.letter, pose), RotationTest(field, piece));
                }
            }
        }
    }
}

TEST(PlanBoardTest, PlaceRemovesRowsAsTheRulesDo)
{
    Playfield field = fieldOf({{0, "#........."}, {1, "#####.####"}, {17, "#.#......."}, {18, "#########."}, {19, "#########."}, {20, "##.######."}});
    Playfield rules = field;
    PieceState bar;
    bar.letter = 'd';
    bar.rotation = 1;
    bar.x = 10;
    bar.y = 17;
    bar.SetShape('d', 1);
    lock(rules, bar);
    const int expected = rules.ClearFullRows();

    PlanBoard board(field);
    int eroded = 0;
    EXPECT_EQ(board.place('d', {10, 17, 1}, &eroded), expected);
    EXPECT_EQ(expected, 2);
    EXPECT_EQ(eroded, 2) << "the bar's cells in rows 18 and 19";
    EXPECT_EQ(board.gameOver(), rules.gameOver());
    for (int y = 0; y <= 21; ++y)
        for (int x = 0; x <= 11; ++x)
            if (!(y == 21 && (x == 0 || x == 11))) {
                ASSERT_EQ(board.occupied(x, y), rules.occupied(x, y)) << x << "," << y;
            }
}

TEST(PlanBoardTest, FeaturesOfAKnownWell)
{
    // A hole under column 1's block in row 17, a one-deep well at the right wall in row 20.
    const Features f = wellFeatures(PlanBoard(fieldOf({{17, "#........."}, {19, "#........."}, {20, "#########."}})));
    EXPECT_EQ(f.holes, 1);
    EXPECT_EQ(f.rowsWithHoles, 1);
    EXPECT_EQ(f.holeDepth, 1);
    EXPECT_EQ(f.cumulativeWells, 1);
    EXPECT_EQ(f.rowTransitions, 42) << "two in each of the 21 rows, walls counted";
    EXPECT_EQ(f.columnTransitions, 12);

    // Wells count 1 + 2 + ... down each run: a three-deep well at column 5 is worth 6.
    const Features w = wellFeatures(PlanBoard(fieldOf({{18, "####.#####"}, {19, "####.#####"}, {20, "####.#####"}})));
    EXPECT_EQ(w.cumulativeWells, 6);
    EXPECT_EQ(w.holes, 0);
}

TEST(ReachTest, ASlideUnderAnOverhangIsFound)
{
    // A roof over columns 1 to 3 in row 18; the square gets under it only by dropping at
    // columns 4 and 5 and sliding left below the roof.
    const Playfield field = fieldOf({{18, "###......."}, {19, ".....#####"}, {20, ".....#####"}});
    const PlanBoard board(field);
    const PiecePose under{1, 19, 1};
    Reach reach;

    reach.search(board, 'c', kEntry, unlimited());
    ASSERT_TRUE(found(reach, under));
    EXPECT_EQ(playThrough(field, 'c', kEntry, reach.pathTo(board, 'c', kEntry, unlimited(), under)).pose, under);

    // At its pace at level 1 the hard computer has time for it too, and the plan keeps the pace.
    const Schedule hard = scheduleFrom(playStyle(Strength::Hard).pace, stepInterval(1), 0, 0);
    reach.search(board, 'c', kEntry, hard);
    ASSERT_TRUE(found(reach, under));
    EXPECT_EQ(playThrough(field, 'c', kEntry, reach.pathTo(board, 'c', kEntry, hard, under)).pose, under);

    // At level 15 the easy computer's first action comes after the piece has landed: the
    // square can only drop straight down, onto row 17.
    reach.search(board, 'c', kEntry, scheduleFrom(playStyle(Strength::Easy).pace, stepInterval(15), 0, 0));
    ASSERT_EQ(reach.placements().size(), 1u);
    EXPECT_EQ(reach.placements()[0], (PiecePose{5, 17, 1}));
}

TEST(ReachTest, ATurnTheWallBlocksIsNotClaimed)
{
    // A shaft two columns wide along the right wall, with a cave at its foot under a roof. The
    // T lies flat with its nub down (rotation 2) only by turning from upright (rotation 1), and
    // upright in the shaft its right-shifted cells meet the wall: the turn is refused, so the
    // flat T that would fit the foot of the shaft and the cave is out of reach.
    Playfield field;
    fill(field, 3, 18, "########..");
    fill(field, 19, 20, "######....");
    const PlanBoard board(field);
    Reach reach;
    reach.search(board, 'e', kEntry, unlimited());

    EXPECT_TRUE(found(reach, {9, 18, 1})) << "upright, at the foot of the shaft";
    for (const PiecePose flat : {PiecePose{8, 19, 2}, PiecePose{7, 19, 2}}) {
        SCOPED_TRACE(std::to_string(flat.x) + "," + std::to_string(flat.y));
        ASSERT_FALSE(board.collides('e', flat)) << "the shape would fit";
        ASSERT_FALSE(board.canMoveDown('e', flat)) << "and rest there";
        EXPECT_FALSE(found(reach, flat));
    }
    // Rotation 3 points its nub left, into the cave; one column left the wall no longer
    // blocks, and the turn to rotation 4 is a tuck the rules allow.
    EXPECT_TRUE(found(reach, {8, 19, 4}));
    const std::vector<PiecePose> places = reach.placements();
    for (const PiecePose& p : places)
        EXPECT_EQ(playThrough(field, 'e', kEntry, reach.pathTo(board, 'e', kEntry, unlimited(), p)).pose, p);
}

TEST(ReachTest, EveryPlacementIsPlayedBackExactly)
{
    const Playfield field = fieldOf({{12, "......#..."}, {15, "..#......."}, {17, "##..#....#"}, {18, "##..##..##"}, {19, "###.##.###"}, {20, "####.#####"}});
    const PlanBoard board(field);
    Reach reach;
    for (const Strength strength : {Strength::Easy, Strength::Normal, Strength::Hard}) {
        for (const int level : {1, 9, 14, 15}) {
            for (int letter = 0; letter < kLetterCount; ++letter) {
                const char l = letterFromIndex(letter);
                const Schedule schedule = scheduleFrom(playStyle(strength).pace, stepInterval(level), 0, 0);
                const std::vector<PiecePose> places = reach.search(board, l, kEntry, schedule);
                ASSERT_FALSE(places.empty());
                for (const PiecePose& p : places) {
                    SCOPED_TRACE(std::string(strengthName(strength)) + " level " + std::to_string(level) + " " + l);
                    const std::vector<PlannedAction> path = reach.pathTo(board, l, kEntry, schedule, p);
                    ASSERT_TRUE(!path.empty() || p.x == kEntry.x) << "a way there";
                    ASSERT_TRUE(sameCells(l, playThrough(field, l, kEntry, path).pose, p));
                }
            }
        }
    }
}

class KnownWellTest : public ::testing::TestWithParam<Strength> {
protected:
    Landing choose(const Playfield& field, char letter, char next)
    {
        PlayStyle style = playStyle(GetParam());
        Planner planner({style.weights, style.lookahead});
        PlanInput input;
        input.board = PlanBoard(field);
        input.letter = letter;
        input.pose = kEntry;
        input.nextLetter = next;
        input.schedule = input.nextSchedule = scheduleFrom(style.pace, stepInterval(1), 0, 0);
        const std::vector<RankedPlace>& ranked = planner.rank(input);
        return playThrough(field, letter, kEntry, planner.actionsTo(ranked.front()));
    }
};

TEST_P(KnownWellTest, TheBarClearsFourRows)
{
    Playfield field;
    fill(field, 17, 20, "#########.");
    for (const char next : {'a', 'c', 'd', 'f'}) {
        const Landing l = choose(field, 'd', next);
        EXPECT_EQ(l.rowsRemoved, 4) << "next " << next;
        EXPECT_EQ(l.pose.x, 10);
    }
}

TEST_P(KnownWellTest, NoHoleWhenAFlatPlaceExists)
{
    // Ground with flat stretches and steps up and down: every piece has a place without a hole.
    const Playfield field = fieldOf({{19, "##...##..."}, {20, "#########."}});
    for (int letter = 0; letter < kLetterCount; ++letter) {
        const Landing l = choose(field, letterFromIndex(letter), 'a');
        EXPECT_EQ(l.holes, 0) << letterFromIndex(letter) << " at " << l.pose.x << "," << l.pose.y << " rotation " << l.pose.rotation;
    }
}

INSTANTIATE_TEST_SUITE_P(Strengths, KnownWellTest, ::testing::Values(Strength::Easy, Strength::Normal, Strength::Hard),
                         [](const auto& param) { return std::string(strengthName(param.param)); });

}  // namespace
}  // namespace brikx::engine
