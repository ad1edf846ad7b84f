/*
 * Drives the game window, the handicap dialog and two-player matches through their menu handlers
 * and checks what the player would see. The dialog tests type into the fields and leave by OK or
 * Enter; the match tests place pieces and cells directly in the players' state and then call the
 * controller's step by hand, so the outcome does not hang on timing. Screen pixels are compared
 * with the playfield cells to show that the drawing follows the state.
 */
#include "game/window/playfieldview.h"
#include "game/window/window_testsupport.h"
#include "toolkit/testsupport.h"
#include "toolkit/rotatelabel.h"
#include "toolkit/timer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace brikx;
using namespace brikx::engine;
using brikx::test::cellPixel;
using brikx::test::fillRow;
using brikx::test::snapshot;

namespace {

using brikx::test::kSquareTopLeft;
using brikx::test::kWhite;

// Gives the match tests a way to set up a landing without playing up to it.
class MatchTest : public brikx::test::WindowTest {
protected:
    // A bar standing in column 1 at rows y to y + 3, landing at the next step.
    void barAtBottom(PlayerId who, int y)
    {
        // The four cells fill rows y to y + 3 of column 1. With y = 17 they end on row 20, the
        // bottom row, so the next step cannot move the bar down and has to land it.
        PieceState& piece = player(who).piece;
        piece.SetShape('d', 1);
        piece.rotation = 1;
        piece.x = 1;
        piece.y = y;
    }
};

}  // namespace

TEST_F(MatchTest, HandicapDialogValidatesOnOkAndEnter)
{
    struct Case {
        const char* level;
        const char* lines;
        const char* levelAfter;
        const char* linesAfter;
    };
    // The limits lie between 14 and 15 for the level and between 19 and 20 for the lines. A bad
    // field goes back to "1" or "0" by itself: with "3" and " 4" the level stays 3 while the
    // leading space costs the lines field its value. The twenty-digit level is too large for a
    // 64-bit integer and must still end as "1" rather than fail.
    const Case cases[] = {
        {"14", "19", "14", "19"}, {"15", "20", "1", "0"}, {"1a", "5", "1", "5"},  {"", "", "1", "0"},
        {"0", "-1", "1", "0"},    {"3", " 4", "3", "0"},  {"99999999999999999999", "7", "1", "7"},
    };
    for (const Case& c : cases) {
        // Runs each case once by OK and once by Enter, since both must validate and close alike.
        for (bool enter : {false, true}) {
            // Reopens the dialog for each round, because the round before ended with it hidden.
            // The game window has to be out of sight meanwhile.
            m_window->handicapClick();
            ASSERT_TRUE(m_dialog->isVisible());
            ASSERT_FALSE(m_window->isVisible());
            m_dialog->levelField->setText(c.level);
            m_dialog->linesField->setText(c.lines);
            if (enter)
                QTest::keyClick(m_dialog->linesField, Qt::Key_Return);
            else
                m_dialog->okClick();
            EXPECT_EQ(m_dialog->levelField->text(), c.levelAfter) << c.level << (enter ? " Enter" : " OK");
            EXPECT_EQ(m_dialog->linesField->text(), c.linesAfter) << c.lines << (enter ? " Enter" : " OK");
            EXPECT_FALSE(m_dialog->isVisible());
            EXPECT_TRUE(m_window->isVisible()) << "back to the game window";
            // Leaving the dialog keeps the game type at Handicap; the two menu items exclude each
            // other, as the switch back to normal after the loop shows.
            EXPECT_TRUE(m_window->handicapItem->isChecked());
            EXPECT_FALSE(m_window->normalItem->isChecked());
        }
    }
    m_window->normalClick();
    EXPECT_TRUE(m_window->normalItem->isChecked());
    EXPECT_FALSE(m_window->handicapItem->isChecked());
}

TEST_F(MatchTest, HandicapDialogLooksAsDesignedAndRefusesItsCloseBox)
{
    m_window->handicapClick();
    EXPECT_EQ(m_dialog->windowTitle(), "Handicap!");
    EXPECT_EQ(m_dialog->size(), QSize(194, 94));
    EXPECT_EQ(m_dialog->levelField->geometry(), QRect(159, 7, 25, 21));
    EXPECT_EQ(m_dialog->linesField->geometry(), QRect(159, 30, 25, 21));
    // The close request ends in FormClose, whose CloseAction::None must leave the dialog on
    // screen.
    brikx::test::pressCloseBox(*m_dialog);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_TRUE(brikx::test::saveScreenshot(m_dialog->grab().toImage(), "handicap_dialog"));
}

TEST_F(MatchTest, HandicapStartAtLevel14With19RubbleRows)
{
    // Uses the highest values that pass validation, so this start has the least free room: 19
    // rubble rows in a well of 20.
    m_window->handicapClick();
    m_dialog->levelField->setText("14");
    m_dialog->linesField->setText("19");
    m_dialog->okClick();
    m_window->twoPlayersClick();
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).levelLabel->text(), "14");
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).levelLabel->text(), "14");
    // The starting level must set the speed too, not just the label: 90 is the interval expected
    // at level 14.
    EXPECT_EQ(m_window->controller().stepTimer().interval(), 90);
    const QImage shot = snapshot(*m_window);
    for (PlayerId who : {PlayerId::One, PlayerId::Two}) {
        const Playfield& field = player(who).playfield;
        for (int x = 1; x <= 10; ++x) {
            // With 19 rows of rubble in rows 2 to 20, row 1 is the one left over. An occupied cell
            // there would matter, as the later tests use one to end a game.
            EXPECT_FALSE(field.occupied(x, 1)) << "row 1 stays empty";
            // Away from the piece's picture (columns 5 to 8), the well shows the rubble as it is.
            if (x >= 5 && x <= 8)
                continue;
            for (int y = 4; y <= 20; ++y)
                EXPECT_EQ(shot.pixelColor(cellPixel(who, x, y)) == kSquareTopLeft, field.occupied(x, y))
                    << int(who) << " " << x << "," << y;
        }
        // A row without a hole would be complete before the first piece lands. At least one hole
        // is asked for here, whereas rubble sent during a match must have exactly one per row.
        for (int y = 2; y <= 20; ++y) {
            int holes = 0;
            for (int x = 1; x <= 10; ++x)
                holes += !field.occupied(x, y);
            EXPECT_GE(holes, 1) << "row " << y;
        }
    }
}

// Follows one match from a four-line clear to the win, checking each stage before the next step is
// made, so the order of the blocks matters.
TEST_F(MatchTest, ScriptedMatchSendsRubbleAtTheReceiversLandingAndEndsWithAWin)
{
    showWindow();
    m_window->twoPlayersClick();
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).messageLabel->pos(), QPoint(460, 365));
    Player& p1 = player(PlayerId::One);
    Player& p2 = player(PlayerId::Two);

    // Player 1 clears four rows; player 2's piece is still falling.
    for (int y = 17; y <= 20; ++y)
        fillRow(p1.playfield, y, 1);
    // The bar fills the open column 1 of rows 17 to 20, so this one landing completes all four
    // rows.
    barAtBottom(PlayerId::One, 17);
    // At row 5 the square is still in the air during the next step, so the rubble has to wait.
    p2.piece.SetShape('c', 1);
    p2.piece.x = 5;
    p2.piece.y = 5;
    m_window->controller().step();
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).linesLabel->text(), "4");
    // The balance holds the four rows until player 2 lands; the step after that brings it back to
    // 0.
    EXPECT_EQ(m_window->game().rubbleBalance(), 4);
    for (int x = 1; x <= 10; ++x)
        EXPECT_FALSE(p2.playfield.occupied(x, 20)) << "nothing yet at the opponent's";

    // Player 2 lands: four rubble rows come in under it, each with one hole.
    p2.piece.y = 19;
    m_window->controller().step();
    EXPECT_EQ(m_window->game().rubbleBalance(), 0);
    for (int y = 17; y <= 20; ++y) {
        int holes = 0;
        for (int x = 1; x <= 10; ++x)
            holes += !p2.playfield.occupied(x, y);
        EXPECT_EQ(holes, 1) << "rubble row " << y;
    }
    // The square landed with its top at row 19, and four rows coming in below lift it to 19 - 4 =
    // 15.
    EXPECT_TRUE(p2.playfield.occupied(5, 15)) << "the landed square was pushed up with the rest";
    QImage shot = snapshot(*m_window);
    for (int y = 17; y <= 20; ++y)
        for (int x = 1; x <= 10; ++x)
            EXPECT_EQ(shot.pixelColor(cellPixel(PlayerId::Two, x, y)) == kSquareTopLeft, p2.playfield.occupied(x, y))
                << x << "," << y;
    EXPECT_TRUE(brikx::test::saveScreenshot(shot, "game_window_match"));

    // Player 2's stack reaches the top: player 1 wins.
    p2.playfield.setCell(5, 1, true);
    m_window->controller().step();
    // The leading spaces are part of the expected text, so the comparison is exact.
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->text(), "     YOU WIN!");
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->pos(), QPoint(102, 200));
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).messageLabel->text(), "   GAME OVER!");
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).messageLabel->pos(), QPoint(429, 200));
    // The end of the match must stop the stepping and let a new match be picked from the menu.
    EXPECT_FALSE(m_window->controller().stepTimer().enabled());
    EXPECT_TRUE(m_window->twoPlayersItem->isEnabled());
    shot = snapshot(*m_window);
    EXPECT_TRUE(brikx::test::saveScreenshot(shot, "game_window_match_won"));

    // A one-player start afterwards leaves player 2's side and its message as they were.
    m_window->onePlayerClick();
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).messageLabel->text(), "   GAME OVER!");
    EXPECT_TRUE(p2.playfield.occupied(5, 1));
    m_window->pauseClick();
    EXPECT_TRUE(brikx::test::saveScreenshot(snapshot(*m_window), "game_window_paused"));
}

// Both stacks are full before the same step, so neither player loses first; the tie goes to player
// 1.
TEST_F(MatchTest, BothStacksFullShowPlayerOneAsTheWinner)
{
    showWindow();
    m_window->twoPlayersClick();
    player(PlayerId::One).playfield.setCell(4, 1, true);
    player(PlayerId::Two).playfield.setCell(6, 1, true);
    m_window->controller().step();
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->text(), "     YOU WIN!");
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).messageLabel->text(), "   GAME OVER!");
}
