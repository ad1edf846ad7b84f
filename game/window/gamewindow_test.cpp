/*
 * Drives the game window as a player would, through menu handlers, key events and timer steps, and
 * checks what it then shows: label texts and positions, enabled items, timers, and pixels in a
 * snapshot. The fixture supplies the window, its model, a shell that records the calls it gets,
 * and the list of reported errors. Many tests write pieces and landed blocks straight into the
 * game state, which draws nothing by itself. They then step the controller, press a key, or pause
 * and continue, and only after that take the snapshot. Calls recorded while the window was being
 * shown are cleared first where a test compares the whole list.
 */
#include "assets/artwork.h"
#include "game/window/playfieldview.h"
#include "game/window/window_testsupport.h"
#include "toolkit/testsupport.h"
#include "toolkit/rotatelabel.h"
#include "toolkit/timer.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <set>

using namespace brikx;
using namespace brikx::engine;
using brikx::test::cellPixel;
using brikx::test::pieceColor;
using brikx::test::snapshot;

namespace {

using brikx::test::kSquareTopLeft;
using brikx::test::kWhite;

class GameWindowTest : public brikx::test::WindowTest {
protected:
    QColor at(const QImage& image, QPoint p) { return image.pixelColor(p); }
};

}  // namespace

// The designed captions, and hints that name each item's key.
TEST_F(GameWindowTest, MenuHasItsCaptionsHintsAndShortcut)
{
    struct Item {
        QAction* action;
        const char* caption;
        const char* hint;
    };
    const Item items[] = {
        {m_window->onePlayerItem, "1 Player", "Start 1 PLAYER game (F2)"},
        {m_window->twoPlayersItem, "2 Players", "Start 2 PLAYERS game"},
        {m_window->joysticksMenu->menuAction(), "Joystick(s)", "Enable/Disable Joystick(s)"},
        {m_window->gameTypeMenu->menuAction(), "Game Type", "Choose game type"},
        {m_window->pauseItem, "Pause", "Pause game (Ctrl+P)"},
        {m_window->optionsItem, "Options", "Go to Options"},
        {m_window->stopItem, "Stop", "Stop game"},
        {m_window->exitItem, "Exit", "Exit to main screen"},
        {m_window->extrasMenu->menuAction(), "Extras", "More ways to play (F1: help on them)"},
    };
    for (const Item& item : items) {
        EXPECT_EQ(item.action->text(), QString(item.caption));
        EXPECT_EQ(item.action->statusTip(), QString(item.hint)) << item.caption;
    }
    EXPECT_EQ(m_window->pauseItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(m_window->windowTitle(), "BRIKX");
    EXPECT_EQ(m_window->client()->size(), QSize(641, 481));
    // The window is not shown in this test, so these ticks are the state it is created with,
    // before any stored joystick setting has been read.
    EXPECT_TRUE(m_window->joysticksOffItem->isChecked());
    EXPECT_FALSE(m_window->joysticksOnItem->isChecked());
    EXPECT_TRUE(m_window->normalItem->isChecked());
}

TEST_F(GameWindowTest, ItemsAreAvailableByTheGameState)
{
    // One digit for each item in the order of the list: both starts, game type, options, exit,
    // then pause and stop. "1111100" therefore means that a game can be set up or left but not
    // paused or stopped, and "0000011" is the reverse.
    auto state = [&] {
        std::string s;
        for (QAction* a : {m_window->onePlayerItem, m_window->twoPlayersItem, m_window->gameTypeMenu->menuAction(), m_window->optionsItem,
                           m_window->exitItem, m_window->pauseItem, m_window->stopItem})
            s += a->isEnabled() ? '1' : '0';
        return s;
    };
    showWindow();
    EXPECT_EQ(state(), "1111100") << "created";
    m_window->onePlayerClick();
    EXPECT_EQ(state(), "0000011") << "running";
    EXPECT_TRUE(m_model.session().inProgress());
    m_window->pauseClick();
    EXPECT_EQ(m_window->pauseItem->text(), "Continue");
    // Pausing changes only the caption: the game is still in progress, so starting, options and
    // exit stay disabled until it is stopped.
    EXPECT_EQ(state(), "0000011") << "paused";
    m_window->stopClick();
    EXPECT_EQ(state(), "1111100") << "stopped";
    EXPECT_EQ(m_window->pauseItem->text(), "Pause");
    EXPECT_FALSE(m_model.session().inProgress());
    EXPECT_FALSE(m_window->controller().stepTimer().enabled());
}

TEST_F(GameWindowTest, ShowingReloadsSettingsAndReadsTheJoystickSwitch)
{
    struct Case {
        const char* stored;
        bool on;
    };
    // Just "on" and "On" switch the joysticks on. "ON" does not, so the comparison is not simply
    // blind to case, and an empty or absent value counts as off.
    const Case cases[] = {{"on", true}, {"On", true}, {"off", false}, {"ON", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        brikx::test::writeJoystickSetting(c.stored);
        m_shell.calls.clear();
        m_shell.setIndex = "3";
        // The settings are read when the window is shown, so each round hides it first to make the
        // next Show() a real one. The window is already hidden in the first round.
        m_window->Hide();
        m_window->Show();
        EXPECT_EQ(m_window->joysticksOnItem->isChecked(), c.on) << (c.stored ? c.stored : "no key");
        EXPECT_EQ(m_window->joysticksOffItem->isChecked(), !c.on);
        EXPECT_EQ(m_window->joystickInput().pollTimer().enabled(), c.on);
        // The whole list is compared, so showing the window must reload the settings exactly once
        // and ask nothing else of the shell.
        EXPECT_EQ(m_shell.calls, std::vector<std::string>{"reloadSettings"});
        EXPECT_EQ(m_model.installPath(), "C:\\Brikx");
        // Both players take the one stored block set index: "3" in the shell becomes 3 for player
        // 0 and for player 1.
        EXPECT_EQ(m_model.playerBlockSet(0), 3);
        EXPECT_EQ(m_model.playerBlockSet(1), 3);
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

TEST_F(GameWindowTest, ExitStoresTheJoystickSwitchAndGoesToTheMainMenu)
{
    brikx::test::writeJoystickSetting("On");
    showWindow();
    m_window->exitClick();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_shell.calls.back(), "showMainMenu");
    // The switch is written back in lower case from its current state, so a stored "On" comes back
    // as "on" even though nobody touched it.
    EXPECT_EQ(brikx::test::readJoystickSetting(), "on");

    showWindow();
    m_window->joysticksOffClick();
    m_window->exitClick();
    EXPECT_EQ(brikx::test::readJoystickSetting(), "off");
}

TEST_F(GameWindowTest, ExitWithoutTheSettingsKeySaysWhichValueFailedAfterLeaving)
{
    showWindow();
    // The key is removed after the window has read it, so the only access that can fail is the
    // write on exit.
    brikx::test::writeJoystickSetting(nullptr);
    // Picked through the menu action, so the failure ends up in m_errors. Storing the switch must
    // not keep the player in the window: it hides and the main menu is requested all the same.
    m_window->exitItem->trigger();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_shell.calls.back(), "showMainMenu");
    EXPECT_EQ(m_errors, QStringList{"Failed to set data for 'joystick'."});
}

TEST_F(GameWindowTest, CloseBoxIsRefusedAndOptionsLeavesForTheOptionsWindow)
{
    showWindow();
    // The close box leaves the window open; the ways out are the menu's Exit and Options, which
    // also tell the shell which window comes next.
    test::pressCloseBox(*m_window);
    EXPECT_TRUE(m_window->isVisible());
    m_window->optionsClick();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_shell.calls.back(), "showOptions");
}

TEST_F(GameWindowTest, OnePlayerStartSetsCountersTimersMusicAndTheFirstPiece)
{
    showWindow();
    // Leftovers of an earlier game are planted here, so that the "0" and the empty message below
    // prove a reset and not just the initial state.
    m_window->panel(engine::PlayerId::One).scoreLabel->setText("77");
    m_window->panel(engine::PlayerId::One).messageLabel->setText("   GAME OVER!");
    m_shell.calls.clear();
    m_window->onePlayerClick();
    // The order matters in this comparison: the music is started before the effect player is
    // opened.
    EXPECT_EQ(m_shell.calls, (std::vector<std::string>{"playGameMusic", "openEffectPlayer"}));
    // Player two's counters are reset as well, although this is a one player game.
    for (QLabel* l : {m_window->panel(engine::PlayerId::One).scoreLabel, m_window->panel(engine::PlayerId::One).linesLabel, m_window->panel(engine::PlayerId::Two).scoreLabel, m_window->panel(engine::PlayerId::Two).linesLabel})
        EXPECT_EQ(l->text(), "0");
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).levelLabel->text(), "1");
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).levelLabel->text(), "1");
    EXPECT_TRUE(m_window->controller().stepTimer().enabled());
    EXPECT_EQ(m_window->controller().stepTimer().interval(), 1000);
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->text(), "");
    // This is the resting place of player one's message label; PAUSED and GAME OVER move it to
    // (102, 200), over the well.
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->pos(), QPoint(130, 365));
    const PieceState& piece = player(PlayerId::One).piece;
    EXPECT_EQ(piece.x, 5);
    // The first piece of a game starts in row 1, while a piece that follows a landing enters in
    // row 0, as RowZeroShowsOnlyANewPiecesPicture checks.
    EXPECT_EQ(piece.y, 1);

    // The first piece's picture sits at its origin, (5, 1): every letter in rotation 1 has a
    // block in the first row of its box.
    const QImage shot = snapshot(*m_window);
    const QColor colour = pieceColor(piece.letter);
    EXPECT_TRUE(at(shot, cellPixel(PlayerId::One, 5, 1) + QPoint(5, 5)) == colour
                || at(shot, cellPixel(PlayerId::One, 6, 1) + QPoint(5, 5)) == colour);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('|').toStdString();
}

TEST_F(GameWindowTest, MusicAndSoundOffStartNothing)
{
    m_shell.music = false;
    m_shell.sound = false;
    showWindow();
    // Showing the window reloads the settings, which is recorded too, so the list is emptied
    // before the start that must add nothing.
    m_shell.calls.clear();
    m_window->onePlayerClick();
    EXPECT_TRUE(m_shell.calls.empty());
}

TEST_F(GameWindowTest, LandedBlocksAreDrawnAtTheirPixelsForBothPlayers)
{
    showWindow();
    m_window->twoPlayersClick();
    struct Case {
        PlayerId who;
        int x, y;
    };
    const Case cases[] = {{PlayerId::One, 1, 20}, {PlayerId::One, 10, 20}, {PlayerId::One, 1, 1}, {PlayerId::One, 10, 7},
                          {PlayerId::Two, 1, 20}, {PlayerId::Two, 10, 20}, {PlayerId::Two, 1, 1}, {PlayerId::Two, 4, 15}};
    // These cells go straight into the playfield, so the window does not know of them until the
    // pause and continue below redraw the wells.
    for (const Case& c : cases)
        player(c.who).playfield.setCell(c.x, c.y, true);
    // Pieces out of the way, in the middle.
    player(PlayerId::One).piece.y = 8;
    player(PlayerId::Two).piece.y = 8;
    m_window->pauseClick();
    m_window->pauseClick();  // continue: full redraw
    const QImage shot = snapshot(*m_window);
    for (const Case& c : cases) {
        const QPoint p = cellPixel(c.who, c.x, c.y);
        // The point is the cell's top left pixel, so a picture drawn one pixel off fails here; the
        // second point, 10 pixels further in, checks the square's inner colour.
        EXPECT_EQ(at(shot, p), kSquareTopLeft) << int(c.who) << " " << c.x << "," << c.y;
        EXPECT_EQ(at(shot, p + QPoint(10, 10)), QColor(182, 185, 242));
    }
    // An empty cell next to them is white.
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 2, 20) + QPoint(5, 5)), kWhite);
}

TEST_F(GameWindowTest, RowZeroShowsOnlyANewPiecesPicture)
{
    showWindow();
    m_window->onePlayerClick();
    Player& p1 = player(PlayerId::One);
    p1.playfield.setCell(1, 0, true);  // a block locked in row 0
    p1.piece.SetShape('c', 1);
    // The "c" is two rows high, so at y 19 it fills rows 19 and 20 and the next step can only land
    // it. That landing brings in the new piece in row 0.
    p1.piece.y = 19;  // on the floor
    m_window->controller().step();
    ASSERT_EQ(p1.piece.y, 0) << "a new piece entered";
    const QImage shot = snapshot(*m_window);
    // Row 0 keeps its landed block in the playfield but does not show it; only the picture of an
    // entering piece may appear there.
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 1, 0) + QPoint(5, 5)), kWhite) << "a landed block in row 0";
    // Every letter in rotation 1 has a block in row 0 of its box, in its first or second column.
    const QColor piece = pieceColor(p1.piece.letter);
    EXPECT_TRUE(at(shot, cellPixel(PlayerId::One, 5, 0) + QPoint(5, 5)) == piece
                || at(shot, cellPixel(PlayerId::One, 6, 0) + QPoint(5, 5)) == piece)
        << "the new piece shows in row 0";
}

TEST_F(GameWindowTest, LandedBlocksStayVisibleUnderAndAfterThePiecesPicture)
{
    showWindow();
    m_window->onePlayerClick();
    Player& p1 = player(PlayerId::One);
    // An "a" in rotation 1 at (3, 3): its picture's top right corner cells (4, 3) and (4, 4)
    // are white, and landed blocks lie there.
    p1.playfield.setCell(4, 3, true);
    p1.playfield.setCell(4, 4, true);
    p1.piece.letter = 'a';
    p1.piece.SetShape('a', 4);
    // Starting from rotation 4 lets one Up key wrap round to rotation 1. The turn has to go
    // through the window, because setting the fields alone does not change the picture it draws.
    p1.piece.rotation = 4;
    p1.piece.x = 3;
    p1.piece.y = 3;
    brikx::test::pressKey(*m_window, Qt::Key_Up);  // back to rotation 1, its picture loaded
    ASSERT_EQ(p1.piece.rotation, 1);
    // The two landed cells were written directly as well, so a full redraw is needed before they
    // can be looked for.
    m_window->pauseClick();
    m_window->pauseClick();
    QImage shot = snapshot(*m_window);
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 3, 3)), pieceColor('a'));
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 4, 3)), kSquareTopLeft) << "under the picture";
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 4, 4)), kSquareTopLeft) << "under the picture";

    // Two steps down and one left take the piece from (3, 3) to (2, 5), clear of the cells its
    // picture covered. Those with landed blocks must still show them, and the empty cell (3, 3)
    // must turn white.
    brikx::test::pressKey(*m_window, Qt::Key_Down);
    brikx::test::pressKey(*m_window, Qt::Key_Down);
    brikx::test::pressKey(*m_window, Qt::Key_Left);
    shot = snapshot(*m_window);
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 2, 5)), pieceColor('a'));
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 4, 3)), kSquareTopLeft) << "left behind by the picture";
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 4, 4)), kSquareTopLeft) << "left behind by the picture";
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 3, 3)), kWhite);
}

TEST_F(GameWindowTest, PauseBlanksTheWellsATurnShowsAtOnceAMoveOnlyOnContinue)
{
    showWindow();
    m_window->twoPlayersClick();
    Player& p1 = player(PlayerId::One);
    p1.playfield.setCell(1, 20, true);
    player(PlayerId::Two).playfield.setCell(1, 20, true);
    // This first pause and continue only puts the landed cells on the screen. Without it, the
    // white found after the next pause could mean that they had never been drawn.
    m_window->pauseClick();
    m_window->pauseClick();

    m_window->pauseClick();
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->text(), "      PAUSED");
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->pos(), QPoint(102, 200));
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).messageLabel->text(), "      PAUSED");
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).messageLabel->pos(), QPoint(429, 200));
    QImage shot = snapshot(*m_window);
    for (PlayerId who : {PlayerId::One, PlayerId::Two}) {
        EXPECT_EQ(at(shot, cellPixel(who, 1, 20)), kWhite) << "landed blocks hidden";
        EXPECT_EQ(at(shot, cellPixel(who, 5, 1) + QPoint(5, 5)), kWhite) << "piece hidden";
    }

    // Read before the key is pressed, so x + 1 is the column the piece would move into; white
    // there shows that the move has not been drawn while paused.
    const int x = p1.piece.x;
    brikx::test::pressKey(*m_window, Qt::Key_Right);
    shot = snapshot(*m_window);
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, x + 1, 2) + QPoint(5, 5)), kWhite) << "a move waits";
    // Unlike a move, a turn puts the piece back on the screen although the game is still paused.
    brikx::test::pressKey(*m_window, Qt::Key_Up);
    shot = snapshot(*m_window);
    EXPECT_EQ(p1.piece.rotation, 2);
    EXPECT_TRUE(m_window->well(PlayerId::One).pieceShown()) << "a turn shows at once";

    m_window->pauseClick();
    // Continuing sends both message labels back to their resting places below the wells.
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->pos(), QPoint(130, 365));
    EXPECT_EQ(m_window->panel(engine::PlayerId::Two).messageLabel->pos(), QPoint(460, 365));
    shot = snapshot(*m_window);
    for (PlayerId who : {PlayerId::One, PlayerId::Two})
        EXPECT_EQ(at(shot, cellPixel(who, 1, 20)), kSquareTopLeft) << "all blocks back after continue";
    EXPECT_EQ(m_window->well(PlayerId::One).pieceShown(), true);
}

TEST_F(GameWindowTest, CtrlPPausesAndContinues)
{
    showWindow();
    m_window->onePlayerClick();
    // Qt delivers a shortcut only to an active window, so the test must wait for activation before
    // it types Ctrl+P.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    QTest::keyClick(m_window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(m_window->pauseItem->text(), "Continue");
    EXPECT_FALSE(m_window->controller().stepTimer().enabled());
    QTest::keyClick(m_window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(m_window->pauseItem->text(), "Pause");
    EXPECT_TRUE(m_window->controller().stepTimer().enabled());
}

TEST_F(GameWindowTest, KeysOfBothPlayers)
{
    showWindow();
    m_window->twoPlayersClick();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        PlayerId who;
        // The change the key must make to that player's piece; a row of zeros is a key that must
        // do nothing.
        int dx, dy, turn;
    };
    // The arrows count by key code, so Shift does not disturb them. Player two's keys count by the
    // text they produce: Key_S with the text "S" does nothing, which is why capitals from Shift or
    // Caps Lock are ignored. The rows run one after another on the same pieces, so each is
    // compared with the state just before it.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, "", PlayerId::One, 1, 0, 0},
        {Qt::Key_Left, Qt::NoModifier, "", PlayerId::One, -1, 0, 0},
        {Qt::Key_Down, Qt::NoModifier, "", PlayerId::One, 0, 1, 0},
        {Qt::Key_Up, Qt::NoModifier, "", PlayerId::One, 0, 0, 1},
        {Qt::Key_Right, Qt::ShiftModifier, "", PlayerId::One, 1, 0, 0},
        {Qt::Key_D, Qt::NoModifier, "d", PlayerId::Two, 1, 0, 0},
        {Qt::Key_A, Qt::NoModifier, "a", PlayerId::Two, -1, 0, 0},
        {Qt::Key_X, Qt::NoModifier, "x", PlayerId::Two, 0, 1, 0},
        {Qt::Key_S, Qt::NoModifier, "s", PlayerId::Two, 0, 0, 1},
        {Qt::Key_D, Qt::ShiftModifier, "D", PlayerId::Two, 0, 0, 0},  // Shift or Caps Lock
        {Qt::Key_S, Qt::NoModifier, "S", PlayerId::Two, 0, 0, 0},
        {Qt::Key_W, Qt::NoModifier, "w", PlayerId::Two, 0, 0, 0},
        {Qt::Key_Space, Qt::NoModifier, " ", PlayerId::One, 0, 0, 0},
        {Qt::Key_D, Qt::ControlModifier, "\x04", PlayerId::Two, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // These are copies, because the event changes the pieces in place; "after" below can be a
        // reference, as it is taken once the event has been handled.
        const PieceState before1 = player(PlayerId::One).piece;
        const PieceState before2 = player(PlayerId::Two).piece;
        const PieceState& before = c.who == PlayerId::One ? before1 : before2;
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
        // Sent straight to the window with its own text, so neither the focus nor a keyboard
        // layout can alter what the case describes.
        QApplication::sendEvent(m_window, &press);
        const PieceState& after = player(c.who).piece;
        const PieceState& other = player(c.who == PlayerId::One ? PlayerId::Two : PlayerId::One).piece;
        const PieceState& otherBefore = c.who == PlayerId::One ? before2 : before1;
        const std::string what = QKeySequence(c.key | c.modifiers).toString().toStdString();
        EXPECT_EQ(after.x - before.x, c.dx) << what;
        EXPECT_EQ(after.y - before.y, c.dy) << what;
        // Rotations run from 1 to 4, and adding 4 before the remainder handles the wrap: from 4 to
        // 1 gives (1 - 4 + 4) % 4 = 1, a single turn.
        EXPECT_EQ((after.rotation - before.rotation + 4) % 4, c.turn) << what;
        EXPECT_EQ(other.x, otherBefore.x) << what;
        EXPECT_EQ(other.rotation, otherBefore.rotation) << what;
    }
}

TEST_F(GameWindowTest, StepShowsCountersAndEndsTheGameWithItsMessage)
{
    showWindow();
    m_window->onePlayerClick();
    Player& p1 = player(PlayerId::One);
    // Rows 17 to 20 are full except for column 1. The upright "d" is four cells high, so at (1,
    // 17) it closes all four gaps and the rows go together.
    for (int y = 17; y <= 20; ++y)
        brikx::test::fillRow(p1.playfield, y, 1);
    p1.piece.SetShape('d', 1);
    p1.piece.rotation = 1;
    p1.piece.x = 1;
    p1.piece.y = 17;
    m_shell.calls.clear();
    m_window->controller().step();  // lands, four rows go
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).scoreLabel->text(), "401");
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).linesLabel->text(), "4");
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).levelLabel->text(), "1");
    EXPECT_EQ(m_shell.calls, std::vector<std::string>{"playRowClear"});

    // A landed block at the top, in the column where pieces enter, makes the next step end the
    // game.
    p1.playfield.setCell(5, 1, true);
    m_window->controller().step();
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->text(), "   GAME OVER!");
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->pos(), QPoint(102, 200));
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).scoreLabel->text(), "402") << "the last step still counts";
    EXPECT_FALSE(m_window->controller().stepTimer().enabled());
    EXPECT_TRUE(m_window->onePlayerItem->isEnabled());
    EXPECT_EQ(m_shell.calls.back(), "stopMusic");
}

TEST_F(GameWindowTest, LevelsShortenTheStepInterval)
{
    showWindow();
    m_window->onePlayerClick();
    Player& p1 = player(PlayerId::One);
    // One row short of the next level: the row cleared below makes 10 lines, which raises the
    // level to 2 and cuts the interval from 1000 to 930 ms.
    p1.lines = 9;
    brikx::test::fillRow(p1.playfield, 20, 1);
    p1.piece.SetShape('d', 1);
    p1.piece.x = 1;
    p1.piece.y = 17;
    m_window->controller().step();
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).levelLabel->text(), "2");
    EXPECT_EQ(m_window->controller().stepTimer().interval(), 930);
}

TEST_F(GameWindowTest, FailingRowClearSoundLosesNoPointsAndIsToldOnceAGame)
{
    m_shell.failRowClear = true;
    showWindow();
    m_window->onePlayerClick();
    Player& p1 = player(PlayerId::One);
    // Both rounds clear one row and both sounds fail. The second failure shows that the error is
    // told only once in a game.
    for (int round = 0; round < 2; ++round) {
        brikx::test::fillRow(p1.playfield, 20, 1);
        p1.piece.SetShape('d', 1);
        p1.piece.rotation = 1;
        p1.piece.x = 1;
        p1.piece.y = 17;
        m_window->controller().stepTimer().timer();  // through the handler guard, as the timer runs it
    }
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).linesLabel->text(), "2");
    // Each round is worth 26 points, so 52 means that neither failing sound cost any; the shown
    // piece below means that the landing was carried through to the next piece.
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).scoreLabel->text(), "52");
    EXPECT_EQ(m_errors, QStringList{"No MCI device open."});
    EXPECT_TRUE(m_window->well(PlayerId::One).pieceShown());
}

TEST_F(GameWindowTest, FailingMusicLeavesNoStartHalfDone)
{
    m_shell.failMusic = true;
    showWindow();
    m_window->onePlayerItem->trigger();
    // The music's failure is reported, yet the rest of the start still happens: the timer runs, a
    // piece is present and its picture is shown.
    EXPECT_EQ(m_errors, QStringList{"The device is not ready."});
    EXPECT_TRUE(m_window->controller().stepTimer().enabled());
    EXPECT_TRUE(player(PlayerId::One).piece.present);
    EXPECT_EQ(m_shell.calls.back(), "openEffectPlayer") << "the effect player is opened all the same";
    EXPECT_TRUE(m_window->well(PlayerId::One).pieceShown());
}

TEST_F(GameWindowTest, MissingPicturesAreToldOnceEachAndTheGameGoesOn)
{
    // Every piece in rotation 1 is missing: each landing needs one.
    std::vector<std::filesystem::path> moved;
    // The names are built from the letter and the rotation, as in 0a1.bmp. The files are renamed
    // and not deleted, so that they can be put back after the game.
    for (char letter = 'a'; letter <= 'g'; ++letter) {
        const auto file = brikx::test::installedFile(std::string("blocs\\0") + letter + "1.bmp");
        std::filesystem::rename(file, file.string() + ".aside");
        moved.push_back(file);
    }
    showWindow();
    m_window->onePlayerItem->trigger();
    int landings = 0;
    // Collects the letters the game has called for, the falling piece and the one in the preview;
    // each must cause exactly one message.
    std::set<char> letters{player(PlayerId::One).piece.letter, player(PlayerId::One).piece.nextLetter};
    // No key is pressed, so the pieces pile up where they enter until the game ends and stops the
    // timer, which ends the loop.
    while (m_window->controller().stepTimer().enabled()) {
        const int before = player(PlayerId::One).piece.y;
        m_window->controller().stepTimer().timer();
        // A falling piece's y only grows, so a smaller value after a step means that the piece
        // landed and a new one entered at the top.
        if (player(PlayerId::One).piece.y < before) {
            ++landings;
            letters.insert(player(PlayerId::One).piece.nextLetter);
        }
    }
    for (const auto& file : moved)
        std::filesystem::rename(file.string() + ".aside", file);
    // With more landings than different letters, some missing picture was needed more than once,
    // so a single message for each really shows that repeats are silent.
    EXPECT_GT(landings, int(letters.size()));
    QStringList expected;
    for (char letter : letters)
        expected << QString("Cannot open file C:\\Brikx\\blocs\\0") + QChar(letter) + "1.bmp.";
    QStringList errors = m_errors;
    // The errors come in the order the pieces fell, the expected ones in the order of the letters,
    // so both must be sorted alike.
    errors.sort();
    EXPECT_EQ(errors, expected) << "each missing picture told once";
    EXPECT_EQ(m_window->panel(engine::PlayerId::One).messageLabel->text(), "   GAME OVER!");
}

TEST_F(GameWindowTest, PreviewIsCentredInItsBox)
{
    showWindow();
    m_window->onePlayerClick();
    const char next = player(PlayerId::One).piece.nextLetter;
    // The preview draws 11 pixels for each cell: two by two cells for "c", one by four for "d",
    // two by three for the others.
    const QSize size = next == 'c' ? QSize(22, 22) : next == 'd' ? QSize(11, 44) : QSize(22, 33);
    const QImage shot = snapshot(*m_window);
    const QRect box(136, 351, 41, 42);
    // Find the picture's bounding box by its white-and-coloured pixels differing from the box.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (shot.pixelColor(x, y) == pieceColor(next)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "preview of " << next;
    // For "c" the picture should start at 136 + (41 - 22) / 2 = 145 across and 351 + (42 - 22) / 2
    // = 361 down. The "d" is 44 high in a box of 42, so its expected top is 350, one pixel above
    // the box; the scan first meets it at 351, which the tolerance of 1 allows.
    const int expectLeft = box.left() + (box.width() - size.width()) / 2;
    const int expectTop = box.top() + (box.height() - size.height()) / 2;
    EXPECT_NEAR(left - box.left(), expectLeft - box.left(), 1) << next;
    EXPECT_NEAR(top - box.top(), expectTop - box.top(), 1) << next;
    EXPECT_LE(right - left + 1, size.width());
    EXPECT_LE(bottom - top + 1, size.height());
}

TEST_F(GameWindowTest, CountersAreRightAlignedInTheirBoxes)
{
    showWindow();
    m_window->onePlayerClick();
    // A short and a long number: both must end at the same edge, so only the left end of the text
    // may move.
    for (const char* text : {"1", "12345"}) {
        m_window->panel(engine::PlayerId::One).scoreLabel->setText(text);
        const QImage shot = snapshot(*m_window);
        const QRect box = m_window->panel(engine::PlayerId::One).scoreLabel->geometry();
        int darkLeft = 10000, darkRight = -1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) {
                    darkLeft = std::min(darkLeft, x);
                    darkRight = std::max(darkRight, x);
                }
        ASSERT_GE(darkRight, 0) << text;
        // The 3 pixels leave room for the last digit's own margin and for its pale edge pixels,
        // which do not count as dark.
        EXPECT_GE(darkRight, box.right() - 3) << text << ": the text ends at the box's right edge";
        EXPECT_GT(darkLeft, box.left()) << text;
        for (int x = box.left(); x < darkLeft; ++x)
            EXPECT_EQ(shot.pixelColor(x, box.top() + 5), kWhite);
    }
}

TEST_F(GameWindowTest, ScreenshotOfAOnePlayerGame)
{
    showWindow();
    m_window->onePlayerClick();
    Player& p1 = player(PlayerId::One);
    // The gap wanders so that no row is full: row 14 has it in column (42 % 10) + 1 = 3, row 15 in
    // column 6, row 20 in column 1. Cell (2, 20), checked below, is therefore filled.
    for (int y = 14; y <= 20; ++y)
        brikx::test::fillRow(p1.playfield, y, (y * 3) % 10 + 1);
    p1.score = 1234;
    p1.lines = 17;
    p1.level = 2;
    // Five steps bring the piece from row 1 to row 6. Even the four cell high "d" then ends in row
    // 9, above the filled rows, so nothing lands and the counters set here are not changed by
    // cleared rows.
    for (int i = 0; i < 5; ++i)
        m_window->controller().step();
    m_window->pauseClick();
    m_window->pauseClick();
    const QImage shot = snapshot(*m_window);
    EXPECT_TRUE(brikx::test::saveScreenshot(shot, "game_window_one_player"));
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.deviceIndependentSize(), QSizeF(m_window->client()->size()));
    // cellPixel() counts in window units while the snapshot may hold several pixels for each, so
    // the point is scaled by the device pixel ratio.
    EXPECT_EQ(at(shot, cellPixel(PlayerId::One, 2, 20) * ratio), kSquareTopLeft);

    // At every scale factor the pictures stay pixel art: the background, the previews, and the
    // wells, whose only colours are white, the square's and the pieces'.
    const QStringList blurred = brikx::test::blurredPictures(*m_window);
    EXPECT_TRUE(blurred.isEmpty()) << blurred.join("; ").toStdString();
    std::set<QRgb> own = brikx::test::coloursOf(artwork::image(artwork::kGameSquare));
    // The mask drops the alpha byte, so that only red, green and blue are compared.
    own.insert(kWhite.rgb() & 0xffffff);
    for (char letter = 'a'; letter <= 'g'; ++letter)
        own.insert(pieceColor(letter).rgb() & 0xffffff);
    for (PlayerId who : {PlayerId::One, PlayerId::Two}) {
        const std::set<QRgb> shown = brikx::test::coloursOf(m_window->well(who).grab().toImage());
        // std::includes needs both ranges sorted, which std::set ensures. A single blended pixel,
        // as smooth scaling would make, adds a colour outside the allowed set and fails the check.
        EXPECT_TRUE(std::includes(own.begin(), own.end(), shown.begin(), shown.end())) << "a well blends colours";
    }
}
