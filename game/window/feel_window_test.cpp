// How the game feels in the hands, on the game window: rebound keys (and the defaults as they
// always were), the new actions only when chosen, the own key repeat on a clock the test turns,
// the holding pause, the pause on focus loss, the shadow, F2, the Controls window's refusals,
// and the scene scaled by whole factors in a larger window.
#include "game/store/store_testsupport.h"
#include "game/window/controlswindow.h"
#include "game/window/feelitems.h"
#include "game/window/joystickcontrol.h"
#include "game/window/keyboardinput.h"
#include "game/window/playfieldview.h"
#include "game/window/scaledstage.h"
#include "game/window/window_testsupport.h"
#include "game/store/feel.h"
#include "media/eventloop_testsupport.h"
#include "toolkit/joystick.h"
#include "toolkit/timer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

using namespace brikx;
using namespace brikx::engine;
using brikx::test::pressKey;

// Drives the real game window without waiting for it: choices go in through the window's feel
// items, keys are sent straight to the window, and pieces are set directly in the player's state,
// so a test can expect exact positions and rotations.
class FeelWindowTest : public brikx::test::WindowTest {
protected:
    // The edit starts from the choices in force, so calls add up: a later call leaves alone what
    // an earlier one set.
    void choose(const std::function<void(FeelChoices&)>& edit)
    {
        FeelChoices c = m_model.feel();
        edit(c);
        m_window->feelItems().change(c);
    }
    // sendEvent returns only after the window has handled the key, so the next line can check its
    // effect. TEXT matters for bindings matched by the typed character, such as player 2's
    // defaults.
    void key(int qtKey, const QString& text = QString(), bool autoRepeat = false,
             QEvent::Type type = QEvent::KeyPress)
    {
        QKeyEvent event(type, qtKey, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(m_window, &event);
    }
    PieceState& piece(PlayerId who) { return player(who).piece; }
    // Puts player WHO's piece as a letter in a rotation at (x, y) of an empty well.
    void place(PlayerId who, char letter, int rotation, int x, int y)
    {
        Player& p = player(who);
        // With the well emptied, only its walls and floor can stop the piece, so the rows and
        // columns expected in the tests follow from the piece alone.
        p.playfield.reset();
        p.piece.letter = letter;
        p.piece.rotation = rotation;
        p.piece.x = x;
        p.piece.y = y;
        // Comes after the fields are set, so that the piece's cells match the letter and rotation
        // just given.
        p.piece.SetShape(letter, rotation);
    }
};

// Both wells start alike, with the piece at column 5 and rotation 1, so each press shows as one
// column or one rotation, and a key that does nothing shows as no change.
TEST_F(FeelWindowTest, ReboundKeysAreMatchedByKeyWhateverShiftAndCapsLockSay)
{
    showWindow();
    choose([](FeelChoices& c) {
        c.controls.keys[0][kLeftAction] = KeyBinding{Qt::Key_J};
        c.controls.keys[1][kTurnAction] = KeyBinding{Qt::Key_K};
    });
    m_window->twoPlayersClick();
    place(PlayerId::One, 'e', 1, 5, 5);
    place(PlayerId::Two, 'e', 1, 5, 5);

    key(Qt::Key_J, "j");
    // The two presses differ only in their text and both count: column 5 goes to 4 and then 3.
    key(Qt::Key_J, "J");  // Shift or Caps Lock
    EXPECT_EQ(piece(PlayerId::One).x, 3);
    key(Qt::Key_Left);
    EXPECT_EQ(piece(PlayerId::One).x, 3) << "the arrow no longer moves left";
    key(Qt::Key_K, "K");
    EXPECT_EQ(piece(PlayerId::Two).rotation, 2);
    key(Qt::Key_S, "s");
    EXPECT_EQ(piece(PlayerId::Two).rotation, 2) << "\"s\" no longer turns";
    key(Qt::Key_D, "d");
    EXPECT_EQ(piece(PlayerId::Two).x, 6) << "the keys not rebound stay";
    // This default is bound to the typed character 'd', so the text "D" does not match it and the
    // piece stays at column 6.
    key(Qt::Key_D, "D");
    EXPECT_EQ(piece(PlayerId::Two).x, 6) << "player 2's keys as they come: Caps Lock still silences them";
}

// A whole game played on rebound keys ends as the same actions given by a script.
TEST_F(FeelWindowTest, AScriptedGameOnReboundKeysEndsAsTheScript)
{
    showWindow();
    choose([](FeelChoices& c) {
        // In action order: turn, right, left, down, then turning back and hard drop, which are
        // left without a key.
        c.controls.keys[0] = {KeyBinding{Qt::Key_I}, KeyBinding{Qt::Key_L}, KeyBinding{Qt::Key_J},
                              KeyBinding{Qt::Key_K}, KeyBinding{}, KeyBinding{}};
    });
    const KeyAction pattern[] = {KeyAction::Left, KeyAction::Turn, KeyAction::Down, KeyAction::Right,
                                 KeyAction::Right, KeyAction::Turn, KeyAction::Left, KeyAction::Down};
    std::vector<ScriptedActions::Entry> script;
    // One action a step. As 7 and 8 share no factor, the index runs 0, 7, 6, 5 and so on, and
    // takes in the whole pattern every eight steps.
    for (int step = 0; step < 5000; ++step)
        script.push_back({step, {PlayerId::One, pattern[(step * 7) % 8]}});

    // Plays one game with the given source of actions. Both runs have to differ in that source
    // alone, so the seed is set again before each start; the cap on steps ends a run that would
    // otherwise go on.
    auto play = [&](const std::function<void(std::int64_t)>& give) {
        m_window->controller().random().reseed(3);
        m_window->onePlayerClick();
        const brikx::test::BeforeEachStep hook(m_window->controller().session(), give);
        while (m_model.session().inProgress() && m_window->controller().stepsSinceStart() < 5000)
            m_window->controller().step();
        const Player& p = player(PlayerId::One);
        return std::tuple(m_window->controller().stepsSinceStart(), p.score, p.lines);
    };
    ScriptedActions scripted(script);
    const auto fromScript = play([&](std::int64_t step) { scripted.giveUntil(step, m_window->controller()); });
    std::size_t next = 0;
    const auto fromKeys = play([&](std::int64_t step) {
        // Indexed by the value of the KeyAction: turn, right, left, down, the same order as the
        // bindings chosen above.
        static const int keys[] = {Qt::Key_I, Qt::Key_L, Qt::Key_J, Qt::Key_K};
        // Hands over what is due up to this step and keeps its place in the script between calls,
        // so an entry is typed once. The text is the small letter that belongs to the key.
        for (; next < script.size() && script[next].step <= step; ++next)
            key(keys[int(script[next].action.key)], QString(QChar(keys[int(script[next].action.key)])).toLower());
    });
    // Two games that ended at once would also be equal; this makes sure that a real stretch of
    // play was compared.
    EXPECT_GT(std::get<0>(fromScript), 50);
    EXPECT_EQ(fromScript, fromKeys);
}

TEST_F(FeelWindowTest, HardDropAndTurningBackActOnlyWhenChosen)
{
    showWindow();
    m_window->twoPlayersClick();
    place(PlayerId::One, 'e', 1, 5, 5);
    place(PlayerId::Two, 'e', 1, 5, 5);
    // The default keys of both new actions, for both players, pressed while the actions are off:
    // neither row nor rotation may change.
    key(Qt::Key_Space, " ");
    key(Qt::Key_End);
    key(Qt::Key_Q, "q");
    EXPECT_EQ(piece(PlayerId::One).y, 5);
    EXPECT_EQ(piece(PlayerId::One).rotation, 1);
    EXPECT_EQ(piece(PlayerId::Two).y, 5);

    choose([](FeelChoices& c) { c.hardDrop = c.turnBack = true; });
    const std::int64_t score = player(PlayerId::One).score;
    key(Qt::Key_End);
    // One turn back from rotation 1 wraps round to 4.
    EXPECT_EQ(piece(PlayerId::One).rotation, 4);
    key(Qt::Key_Space, " ");
    EXPECT_EQ(piece(PlayerId::One).y, 19);
    // The piece falls from row 5 to row 19, and the score rises by the same 14: one point for each
    // row dropped.
    EXPECT_EQ(player(PlayerId::One).score, score + 14);
    key(Qt::Key_Q, "q");
    // Player 2's piece drops before it is turned back. In rotation 1 it comes to rest at row 18,
    // while player 1's, dropped in rotation 4, went down to 19.
    EXPECT_EQ(piece(PlayerId::Two).y, 18);
    // The dropped piece is still the one in play and can be turned where it lies.
    key(Qt::Key_W, "w");
    EXPECT_EQ(piece(PlayerId::Two).rotation, 4);
}

// A turn back is a turn: its picture shows at once, the same as three turns with Up draw.
TEST_F(FeelWindowTest, ATurnBackRedrawsThePieceAtOnceAsTurnsWithUpDo)
{
    showWindow();
    choose([](FeelChoices& c) { c.turnBack = true; });
    m_window->onePlayerClick();
    const auto wellPicture = [&] {
        // Widgets repaint from the event loop, so pending paints are let through before the
        // picture is taken.
        QApplication::processEvents();
        const QImage shot = brikx::test::snapshot(*m_window);
        const QPoint topLeft = brikx::test::cellPixel(PlayerId::One, 1, 1);
        // The corner of the cell one past column 10 and row 20, so that the cut takes in the whole
        // well.
        const QPoint bottomRight = brikx::test::cellPixel(PlayerId::One, 11, 21);
        return shot.copy(QRect(topLeft, bottomRight));
    };
    for (const char letter : {'a', 'd', 'e'}) {
        SCOPED_TRACE(letter);
        place(PlayerId::One, letter, 1, 5, 5);
        // place() sets the state without drawing anything; a move by key makes the window draw the
        // piece. Both halves of the test do it, so both pieces are at the same place.
        key(Qt::Key_Down);
        const QImage unturned = wellPicture();
        key(Qt::Key_End);
        ASSERT_EQ(piece(PlayerId::One).rotation, 4);
        const QImage turnedBack = wellPicture();

        place(PlayerId::One, letter, 1, 5, 5);
        key(Qt::Key_Down);
        // Three turns go 1, 2, 3, 4 and end at the rotation that a single turn back reaches from
        // 1.
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Up);
        ASSERT_EQ(piece(PlayerId::One).rotation, 4);
        const QImage turnedWithUp = wellPicture();
        // Without this, the comparison below would also hold if no turn had been drawn at all.
        EXPECT_NE(turnedWithUp, unturned);
        EXPECT_EQ(turnedBack, turnedWithUp);
        if (letter == 'e')
            brikx::test::saveScreenshot(turnedBack, "feel_turn_back");
    }
}

TEST_F(FeelWindowTest, TheOwnRepeatIgnoresTheDesktopsAndRepeatsOnItsClock)
{
    showWindow();
    std::int64_t now = 0;
    // The clock reads the local variable, so the test sets the time by assignment and calls
    // repeatDue() itself instead of waiting for a timer.
    m_window->keyboard().setClock([&] { return now; });
    m_window->onePlayerClick();
    place(PlayerId::One, 'e', 1, 2, 5);

    // An event marked as auto-repeat, as the desktop sends for a held key: column 2 goes to 3.
    key(Qt::Key_Right, QString(), true);
    EXPECT_EQ(piece(PlayerId::One).x, 3) << "without the choice the desktop's repeats move";

    choose([](FeelChoices& c) {
        c.ownRepeat = true;
        c.repeatDelayMs = 170;
        c.repeatRateMs = 50;
    });
    key(Qt::Key_Right);
    EXPECT_EQ(piece(PlayerId::One).x, 4) << "the press moves at once";
    key(Qt::Key_Right, QString(), true);
    EXPECT_EQ(piece(PlayerId::One).x, 4) << "the desktop's repeat is ignored";
    // One millisecond short of the delay of 170 that began with the press at 0: nothing may move
    // yet.
    now = 169;
    m_window->keyboard().repeatDue();
    EXPECT_EQ(piece(PlayerId::One).x, 4);
    now = 170;
    m_window->keyboard().repeatDue();
    EXPECT_EQ(piece(PlayerId::One).x, 5);
    // One late call makes up for both repeats that have come due: the first was at 170, the next
    // ones are at 170 + 50 = 220 and at 270, so column 5 goes to 7.
    now = 270;
    m_window->keyboard().repeatDue();
    EXPECT_EQ(piece(PlayerId::One).x, 7) << "220 and 270";
    // The release has to forget the held key; otherwise the repeats from 320 on would be made up
    // by the call at 1000.
    key(Qt::Key_Right, QString(), false, QEvent::KeyRelease);
    now = 1000;
    m_window->keyboard().repeatDue();
    EXPECT_EQ(piece(PlayerId::One).x, 7) << "released";

    key(Qt::Key_Up);
    // A repeat of Up is ignored like the others, and a turn gets none from the game's own clock:
    // one press takes rotation 1 to 2 and no further.
    key(Qt::Key_Up, QString(), true);
    EXPECT_EQ(piece(PlayerId::One).rotation, 2) << "a turn acts once a press";
}

TEST_F(FeelWindowTest, APauseHoldsThePiecesOnlyWhenChosen)
{
    showWindow();
    m_window->onePlayerClick();
    place(PlayerId::One, 'e', 1, 5, 5);
    m_window->pauseClick();
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    EXPECT_EQ(piece(PlayerId::One).rotation, 2) << "as always: a turn during a pause acts";
    EXPECT_EQ(piece(PlayerId::One).x, 4);

    // Chosen while the game is already paused, to show that the choice takes hold at once and not
    // only at the next pause.
    choose([](FeelChoices& c) { c.holdingPause = true; });
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    EXPECT_EQ(piece(PlayerId::One).rotation, 2);
    EXPECT_EQ(piece(PlayerId::One).x, 4);
    // The same click pauses and continues; after it the piece obeys again and goes from column 4
    // to 3.
    m_window->pauseClick();
    key(Qt::Key_Left);
    EXPECT_EQ(piece(PlayerId::One).x, 3) << "continued";
}

TEST_F(FeelWindowTest, LosingTheFocusOrBeingMinimisedPausesALocalGameWhenChosen)
{
    showWindow();
    // Checks the default of the type itself, as the window under test runs with the choice off.
    EXPECT_TRUE(FeelChoices{}.focusPause) << "on as the game comes";
    m_window->onePlayerClick();
    // Sent by hand, so the result does not depend on which window the desktop has made active.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_window, &deactivate);
    EXPECT_EQ(m_model.session().state, SessionState::Running) << "the tests turn it off";

    choose([](FeelChoices& c) { c.focusPause = true; });
    QApplication::sendEvent(m_window, &deactivate);
    EXPECT_EQ(m_model.session().state, SessionState::Paused);
    // pauseClick() toggles, so a second loss of focus handled as another click would set the game
    // going again.
    QApplication::sendEvent(m_window, &deactivate);
    EXPECT_EQ(m_model.session().state, SessionState::Paused) << "stays paused: never continues by itself";
    // Continues the game, so that the pause found after minimising can only come from minimising.
    m_window->pauseClick();

    m_window->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_EQ(m_model.session().state, SessionState::Paused);
    m_window->setWindowState(Qt::WindowNoState);
    m_window->stopClick();
}

TEST_F(FeelWindowTest, TheShadowShowsFaintlyWhereThePieceWillLand)
{
    showWindow();
    m_window->onePlayerClick();
    place(PlayerId::One, 'd', 1, 5, 1);
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Up);  // round to rotation 1 again, with the bar's picture
    key(Qt::Key_Left);
    EXPECT_EQ(m_window->well(PlayerId::One).shadowRow(), -1) << "off as the game comes";

    choose([](FeelChoices& c) { c.shadow = true; });
    key(Qt::Key_Right);
    // The bar stands upright and is four cells high: its shadow, with its top at row 17, covers
    // rows 17 to 20, down to the floor.
    EXPECT_EQ(m_window->well(PlayerId::One).shadowRow(), 17);
    QApplication::processEvents();
    const QImage shot = brikx::test::snapshot(*m_window);
    brikx::test::saveScreenshot(shot, "feel_shadow");
    const QColor full = brikx::test::pieceColor('d');
    // Row 19 lies inside the shadow; the 5 pixels added reach into the cell, away from its border.
    const QColor faint = shot.pixelColor(brikx::test::cellPixel(PlayerId::One, 5, 19) + QPoint(5, 5));
    // Fading towards white raises the red of the piece's colour, while a green below 255 tells the
    // shadow from the empty white well.
    EXPECT_GT(faint.red(), full.red()) << "lighter than the piece";
    EXPECT_LT(faint.green(), 255) << "but not white";
    EXPECT_EQ(shot.pixelColor(brikx::test::cellPixel(PlayerId::One, 5, 2) + QPoint(5, 5)), full) << "the piece";
    // The column beside the bar stays white: the shadow is only as wide as the piece.
    EXPECT_EQ(shot.pixelColor(brikx::test::cellPixel(PlayerId::One, 6, 19) + QPoint(5, 5)), brikx::test::kWhite);

    // A filled cell at row 12 of the bar's column holds it up at rows 8 to 11, so the shadow's top
    // moves from 17 to 8.
    player(PlayerId::One).playfield.setCell(5, 12, true);
    // The cell was set behind the game's back, so a move is needed before the shadow is worked out
    // again.
    key(Qt::Key_Down);
    EXPECT_EQ(m_window->well(PlayerId::One).shadowRow(), 8) << "on the stack";
}

// Button 1 turns at every report while held, as it always did; a button given another action
// acts once a press, and the new actions only while chosen.
TEST_F(FeelWindowTest, StickButtonsPlayTheActionsTheyAreGiven)
{
    showWindow();
    // Bindings number the buttons from 1, while the mask in a report has one bit for each: button
    // 2 is 0x2.
    choose([](FeelChoices& c) { c.controls.buttons[0][kHardDropAction] = 2; });
    m_window->onePlayerClick();
    place(PlayerId::One, 'e', 1, 5, 5);
    JoystickControl& sticks = m_window->joystickInput().control();
    // Hands a reading straight to the stick's message handler, so no joystick has to be connected.
    auto report = [&](int message, unsigned buttons) {
        joystick::JoystickReading reading;
        reading.buttons = buttons;
        sticks.message(message, reading);
    };
    report(joystick::kJoy1ButtonDown, 0x2);
    EXPECT_EQ(piece(PlayerId::One).y, 5) << "hard drop is not chosen";
    // The release makes the next report of button 2 a new press; an action given to a button acts
    // only on a press.
    report(joystick::kJoy1ButtonUp, 0x0);

    choose([](FeelChoices& c) { c.hardDrop = true; });
    report(joystick::kJoy1ButtonDown, 0x1);
    // A move report with the button still down turns once more: rotation 1 goes to 2 at the press
    // and to 3 here.
    report(joystick::kJoy1Move, 0x1);
    EXPECT_EQ(piece(PlayerId::One).rotation, 3) << "button 1 turns at the press and again while held";
    report(joystick::kJoy1ButtonUp, 0x0);
    report(joystick::kJoy1ButtonDown, 0x2);
    EXPECT_EQ(piece(PlayerId::One).y, 18) << "button 2 drops";
    // Puts a piece back at row 5, so that a second drop would show.
    place(PlayerId::One, 'e', 1, 5, 5);
    report(joystick::kJoy1Move, 0x2);
    EXPECT_EQ(piece(PlayerId::One).y, 5) << "once a press";
}

TEST_F(FeelWindowTest, F2StartsAOnePlayerGameOnlyWhere1PlayerWould)
{
    showWindow();
    QAction* f2 = m_window->feelItems().quickStart;
    EXPECT_EQ(f2->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(m_window->feelItems().fullScreenItem->shortcut(), QKeySequence(Qt::Key_F11));
    // Triggers the action itself; that the key belongs to it is checked by its shortcut above.
    f2->trigger();
    EXPECT_EQ(m_model.session().state, SessionState::Running);
    EXPECT_FALSE(m_model.session().twoPlayers);
    // A paused game tells the two cases apart: a new game would be running, so still being paused
    // means F2 was turned down.
    m_window->pauseClick();
    f2->trigger();
    EXPECT_EQ(m_model.session().state, SessionState::Paused) << "no new game over a running one";
    m_window->stopClick();
}

TEST_F(FeelWindowTest, TheControlsWindowRefusesAKeyOrButtonTakenTwiceNamingItsOtherUse)
{
    showWindow();
    ControlsWindow& controls = m_window->feelItems().controlsWindow();
    m_window->feelItems().controlsItem->trigger();
    QApplication::processEvents();
    brikx::test::saveScreenshot(controls.grab().toImage(), "feel_controls");

    // The refusals cover the three kinds of conflict: the player's own other action, the other
    // player's, and a command of the window.
    EXPECT_FALSE(controls.bindKey(0, kLeftAction, KeyBinding{Qt::Key_Up}));
    EXPECT_EQ(controls.messageLabel->text(), "Up is already Player 1: Turn.");
    EXPECT_FALSE(controls.bindKey(0, kTurnAction, KeyBinding{Qt::Key_X}));
    EXPECT_EQ(controls.messageLabel->text(), "X is already Player 2: One row down.") << "a typed \"x\" is the X key";
    EXPECT_FALSE(controls.bindKey(1, kDownAction, KeyBinding{Qt::Key_F11}));
    EXPECT_EQ(controls.messageLabel->text(), "F11 is already Full screen (F11).");
    EXPECT_FALSE(controls.bindKey(1, kDownAction, KeyBinding{Qt::Key_F1}));
    EXPECT_EQ(controls.messageLabel->text(), "F1 is already Help (F1).");
    EXPECT_EQ(controls.choices().controls, defaultControls()) << "nothing changed";

    // Through the keyboard, as a player does it: the cell listens for the next key.
    controls.keyButtons[1][kDownAction]->click();
    // Sent to the cell and not to the dialog, because the dialog's event filter watches the cells.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, "m");
    QApplication::sendEvent(controls.keyButtons[1][kDownAction], &press);
    // A capital letter, though the event carried the text "m": the cell binds the key and not the
    // character typed.
    EXPECT_EQ(controls.keyButtons[1][kDownAction]->text(), "M");
    EXPECT_EQ(m_model.feel().controls, defaultControls()) << "kept only on OK";
    // F1 while a cell waits is that cell's key, refused, not the window's help.
    controls.keyButtons[0][kTurnAction]->click();
    // For a real key press Qt asks with ShortcutOverride first and sends KeyPress only if that is
    // accepted; events sent by hand skip this, so the test sends both in turn.
    QKeyEvent overrideF1(QEvent::ShortcutOverride, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(controls.keyButtons[0][kTurnAction], &overrideF1);
    EXPECT_TRUE(overrideF1.isAccepted());
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(controls.keyButtons[0][kTurnAction], &f1);
    EXPECT_EQ(controls.messageLabel->text(), "F1 is already Help (F1).");

    // Button 1 of this stick turns by default, so hard drop cannot have it, while button 2 is
    // free.
    EXPECT_FALSE(controls.bindButton(0, kHardDropAction, 1));
    EXPECT_EQ(controls.messageLabel->text(), "Button 1 of stick 1 is already Turn.");
    EXPECT_TRUE(controls.bindButton(0, kHardDropAction, 2));
    controls.okButton->click();
    EXPECT_FALSE(controls.isVisible());
    EXPECT_EQ(m_model.feel().controls.keys[1][kDownAction], KeyBinding{Qt::Key_M});
    // Read back from the store as well as from the model: OK has to change the running game and
    // also last beyond it.
    EXPECT_EQ(feel::load().controls.keys[1][kDownAction], KeyBinding{Qt::Key_M});
    EXPECT_EQ(m_model.feel().controls.buttons[0][kHardDropAction], 2);

    // Opening again starts from the choices just kept, so Defaults has something to undo, and its
    // effect is kept by OK like any other edit.
    m_window->feelItems().controlsItem->trigger();
    controls.defaultsButton->click();
    controls.okButton->click();
    EXPECT_EQ(m_model.feel().controls, defaultControls());
}

// Cancel (or Escape) leaves every binding, button and repeat time as it was, in the game and
// in the store; and the window opens again without the last opening's refusal.
TEST_F(FeelWindowTest, CancelInControlsLeavesEveryBindingAsItWas)
{
    showWindow();
    // A binding that is not the default, so that choices wrongly put back to the defaults would
    // differ from the ones noted below.
    choose([](FeelChoices& c) { c.controls.keys[0][kHardDropAction] = KeyBinding{Qt::Key_J}; });
    const FeelChoices before = m_model.feel();
    ControlsWindow& controls = m_window->feelItems().controlsWindow();
    // Both ways out go through the same edits. The second round also shows that the first left
    // nothing behind, neither in the bindings nor in the message.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        m_window->feelItems().controlsItem->trigger();
        ASSERT_TRUE(controls.isVisible());
        EXPECT_EQ(controls.messageLabel->text(), "") << "no word from the last opening";
        EXPECT_EQ(controls.keyButtons[0][kHardDropAction]->text(), "J");
        EXPECT_FALSE(controls.bindKey(0, kLeftAction, KeyBinding{Qt::Key_F2}));
        EXPECT_TRUE(controls.bindKey(0, kLeftAction, KeyBinding{Qt::Key_K}));
        EXPECT_TRUE(controls.bindButton(1, kDownAction, 3));
        controls.delayField->setValue(400);
        controls.rateField->setValue(90);
        // The K bound a moment ago exists only in the copy, yet it is refused here: conflicts are
        // judged by the edited choices and not by those in the game.
        EXPECT_FALSE(controls.bindKey(0, kTurnAction, KeyBinding{Qt::Key_K}));
        // Defaults changes the copy only, so leaving without OK has to undo this too.
        controls.defaultsButton->click();
        // The last act before closing leaves a refusal on show, which gives the check for an empty
        // message at the next opening something to find.
        EXPECT_FALSE(controls.bindKey(1, kTurnAction, KeyBinding{Qt::Key_F1}));
        if (escape)
            brikx::test::pressKey(controls, Qt::Key_Escape);
        else
            controls.cancelButton->click();
        EXPECT_FALSE(controls.isVisible());
        EXPECT_EQ(m_model.feel(), before);
        // The store is compared too, since an edit written there early would come back at the next
        // load although the game looks right.
        EXPECT_EQ(feel::load(), before);
    }
    m_window->feelItems().controlsItem->trigger();
    EXPECT_EQ(controls.messageLabel->text(), "");
    EXPECT_EQ(controls.keyButtons[0][kLeftAction]->text(), keyName(before.controls.keys[0][kLeftAction]));
    EXPECT_EQ(controls.delayField->value(), before.repeatDelayMs);
    EXPECT_NE(controls.helpButton, nullptr);
    QApplication::processEvents();
    brikx::test::saveScreenshot(controls.grab().toImage(), "feel_controls_reopened");
    controls.cancelButton->click();
}

// The Extras items show their keys: F11 and F1 beside their captions, and the keys of hard
// drop and turning back in their hints, as they are bound now.
TEST_F(FeelWindowTest, TheExtrasItemsShowTheirKeys)
{
    showWindow();
    FeelItems& items = m_window->feelItems();
    EXPECT_EQ(items.fullScreenItem->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(items.helpItem->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(items.helpItem->text(), "Help on Extras");
    EXPECT_EQ(items.hardDropItem->text(), "Hard drop") << "captions stay";
    // The names follow the kind of binding: player 1's is a key, "Space", and player 2's a typed
    // character, shown as the small "q".
    EXPECT_TRUE(items.hardDropItem->statusTip().endsWith("(player 1: Space, player 2: q)"))
        << items.hardDropItem->statusTip().toStdString();
    EXPECT_TRUE(items.turnBackItem->statusTip().endsWith("(player 1: End, player 2: w)"))
        << items.turnBackItem->statusTip().toStdString();
    // A binding by character alone, with key code 0. The hint has to follow the change at once,
    // without the menu being built again.
    choose([](FeelChoices& c) { c.controls.keys[1][kTurnBackAction] = KeyBinding{0, U'e'}; });
    EXPECT_TRUE(items.turnBackItem->statusTip().endsWith("player 2: e)")) << items.turnBackItem->statusTip().toStdString();
}

TEST_F(FeelWindowTest, ALargerWindowShowsTheSceneScaledByWholeFactorsCentredOnBlack)
{
    // The factor is the smaller of the two whole quotients, and at least 1 for the sizes used
    // here: 1920 / 641 and 1057 / 481 both give 2; 1923 x 1443 is exactly three times the scene;
    // for 3840 x 2137 the width would allow 5 but the height only 4.
    EXPECT_EQ(ScaledStage::factorFor({641, 481}, {641, 481}), 1);
    EXPECT_EQ(ScaledStage::factorFor({1920, 1057}, {641, 481}), 2);
    EXPECT_EQ(ScaledStage::factorFor({1923, 1443}, {641, 481}), 3);
    EXPECT_EQ(ScaledStage::factorFor({3840, 2137}, {641, 481}), 4);
    showWindow();
    m_window->onePlayerClick();
    // Stopped, so that no step changes the scene between this picture and the scaled ones compared
    // with it.
    m_window->stopClick();
    const QImage designed = brikx::test::snapshot(*m_window);
    EXPECT_FALSE(m_window->feelItems().stage().isVisible());

    choose([](FeelChoices& c) { c.resizable = true; });
    const struct {
        QSize client;
        int factor;
    } sizes[] = {{{800, 600}, 1}, {{1300, 1000}, 2}, {{1920, 1057}, 2}, {{2000, 1500}, 3}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.factor);
        // resize() sets the whole window, so what surrounds the client area is added to get the
        // wanted client size.
        m_window->resize(s.client + (m_window->size() - m_window->client()->size()));
        QApplication::processEvents();
        ASSERT_EQ(m_window->client()->size(), s.client);
        ScaledStage& stage = m_window->feelItems().stage();
        EXPECT_TRUE(stage.isVisible());
        EXPECT_EQ(stage.factor(), s.factor);
        const QImage shot = m_window->client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        brikx::test::saveScreenshot(shot, "feel_scaled_" + std::to_string(s.client.width()) + "x"
                                              + std::to_string(s.client.height()));
        const QRect place = ScaledStage::placeFor(s.client, {641, 481}, s.factor);
        // An odd remainder cannot be halved: 800 - 641 leaves 159 pixels, 79 on one side and 80 on
        // the other, hence the tolerance of 1.
        EXPECT_LE(std::abs(place.left() - (s.client.width() - 1 - place.right())), 1) << "centred";
        EXPECT_LE(std::abs(place.top() - (s.client.height() - 1 - place.bottom())), 1) << "centred";
        // At each of these sizes some room is left over in both directions, so the corners lie
        // outside the scene.
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(shot.pixelColor(s.client.width() - 1, s.client.height() - 1), QColor(Qt::black));
        // Every pixel of the designed scene is a square of FACTOR x FACTOR pixels.
        for (const QPoint p : {QPoint(0, 0), QPoint(105, 95), QPoint(320, 240), QPoint(640, 480), QPoint(230, 112)})
            for (int dy = 0; dy < s.factor; ++dy)
                for (int dx = 0; dx < s.factor; ++dx)
                    EXPECT_EQ(shot.pixelColor(place.topLeft() + p * s.factor + QPoint(dx, dy)), designed.pixelColor(p))
                        << p.x() << "," << p.y();
    }
    choose([](FeelChoices& c) { c.resizable = false; });
    EXPECT_EQ(m_window->client()->size(), QSize(641, 481)) << "the fixed window again";
    EXPECT_FALSE(m_window->feelItems().stage().isVisible());
}

// The scaled picture follows every change of the scene, though it is drawn only on a change:
// after each move, fall, landing and caption, every pixel of the scene is its square on the
// stage; and while nothing changes, the stage draws nothing.
TEST_F(FeelWindowTest, TheScaledSceneFollowsEveryChangeAndIsDrawnOnlyOnOne)
{
    showWindow();
    choose([](FeelChoices& c) { c.resizable = true; });
    const QSize client(1300, 1000);
    m_window->resize(client + (m_window->size() - m_window->client()->size()));
    QApplication::processEvents();
    ScaledStage& stage = m_window->feelItems().stage();
    ASSERT_TRUE(stage.isVisible());
    ASSERT_EQ(stage.factor(), 2);
    const QRect place = ScaledStage::placeFor(client, {641, 481}, 2);
    // Lets the paints asked for happen and the stage copy them.
    auto settle = [] {
        // The copy follows the paint, so a single round of events could end between the two and
        // compare a new scene with an old stage.
        for (int i = 0; i < 4; ++i)
            brikx::test::pumpEvents(5);
    };
    auto expectFollows = [&](const char* what) {
        SCOPED_TRACE(what);
        settle();
        // The scene is grabbed by itself, at its designed size, and serves as the pattern for what
        // the window shows enlarged. The common format makes the pixel values comparable.
        const QImage scene = m_window->scene->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shot = brikx::test::snapshot(*m_window);
        int wrong = 0;
        // Goes over all 308321 pixels and looks at the top left and bottom right of each 2 x 2
        // square. Differences are counted, so a failure gives one number and not a message for
        // each pixel.
        for (int y = 0; y < scene.height(); ++y)
            for (int x = 0; x < scene.width(); ++x)
                if (shot.pixel(place.topLeft() + QPoint(x, y) * 2) != scene.pixel(x, y)
                    || shot.pixel(place.topLeft() + QPoint(x, y) * 2 + QPoint(1, 1)) != scene.pixel(x, y))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << "pixels of the scene not as on the stage";
    };

    m_window->onePlayerClick();
    // With the step timer off, the piece falls only where the test calls step(), so the scene
    // cannot change between the two pictures that are compared.
    m_window->controller().stepTimer().setEnabled(false);
    expectFollows("started");
    const int x = piece(PlayerId::One).x;
    key(Qt::Key_Right);
    // Makes sure the key changed something; a picture that matches an unchanged scene would prove
    // little.
    ASSERT_EQ(piece(PlayerId::One).x, x + 1);
    expectFollows("moved right");
    key(Qt::Key_Up);
    expectFollows("turned");
    m_window->controller().step();
    m_window->controller().step();
    expectFollows("fell two rows");
    auto landed = [&] {
        for (int y = 1; y <= 20; ++y)
            for (int cx = 1; cx <= 10; ++cx)
                if (player(PlayerId::One).playfield.cell(cx, y))
                    return true;
        return false;
    };
    // The well has 20 rows, so 40 steps are ample for a landing; the limit turns a piece that does
    // not land into a failed assertion instead of an endless loop.
    for (int i = 0; i < 40 && !landed(); ++i)
        m_window->controller().step();
    ASSERT_TRUE(landed());
    expectFollows("landed, a new piece at the top and the next one shown");

    m_window->pauseClick();
    expectFollows("paused, its caption shown");
    settle();
    // Read after settling, so that a copy still due for the caption is not counted as drawn while
    // nothing changes.
    const long long renewals = stage.renewals();
    brikx::test::pumpEvents(300);
    EXPECT_EQ(stage.renewals(), renewals) << "nothing changed, nothing drawn";
    m_window->pauseClick();
    expectFollows("going on, the caption gone");
    m_window->stopClick();
    expectFollows("stopped");
    choose([](FeelChoices& c) { c.resizable = false; });
}

}  // namespace
