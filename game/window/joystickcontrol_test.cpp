/*
 * Checks the joystick path at three depths: the scaling and zones of bare readings, the order of
 * events when messages are handed straight to a component, and games in which SDL virtual sticks
 * move the pieces. A window test that wants its stick there from the start attaches it and then
 * recreates the window; the last test plugs it into the open window instead. Where the step timer
 * is stopped, pieces do not fall, so a changed position comes from input.
 */
#include "game/window/joystickcontrol.h"
#include "game/match/computersource.h"
#include "game/window/opponentitems.h"
#include "game/window/window_testsupport.h"
#include "toolkit/joystick.h"
#include "toolkit/testsupport.h"
#include "toolkit/timer.h"

#include <QAction>

#include <SDL.h>

using namespace brikx;
using namespace brikx::engine;
using brikx::test::spinUntil;
using brikx::test::pumpEvents;

namespace {

// A reading of a stick at (X, Y) holding BUTTONS.
joystick::JoystickReading reading(unsigned x, unsigned y, unsigned buttons = 0)
{
    // The casts keep only the low 16 bits, so x and y must lie within 0 to 65535.
    return {buttons, 0, std::uint16_t(x), std::uint16_t(y)};
}

}  // namespace

TEST(JoyState, PositionsScaleAndFallIntoNineZones)
{
    struct Case {
        unsigned x, y;
        int X, Y;
        JoyZone zone;
    };
    // In the edge rows, 10926 above rest scales to 3334.35 and 10927 to 3334.66; both truncate to
    // 3334 and stay centred, while 10929 gives 3335.27 and counts as right. Below rest, 10923
    // gives -3333.4, which is still centre.
    const Case cases[] = {
        {32768, 32768, 0, 0, JoyZone::Centre},
        {65535, 32768, 9999, 0, JoyZone::Right},
        {0, 32768, -10000, 0, JoyZone::Left},
        {32768, 0, 0, 10000, JoyZone::Up},  // y grows towards the player
        {32768, 65535, 0, -9999, JoyZone::Down},
        {65535, 65535, 9999, -9999, JoyZone::DownRight},
        {0, 0, -10000, 10000, JoyZone::UpLeft},
        {65535, 0, 9999, 10000, JoyZone::UpRight},
        {0, 65535, -10000, -9999, JoyZone::DownLeft},
        // The zone edges: X <= -3334 is left, X > 3334 right; 3334 itself is centred.
        {32768 + 10926, 32768, 3334, 0, JoyZone::Centre},
        {32768 + 10927, 32768, 3334, 0, JoyZone::Centre},
        {32768 + 10929, 32768, 3335, 0, JoyZone::Right},
        {32768 - 10926, 32768, -3334, 0, JoyZone::Left},
        {32768 - 10923, 32768, -3333, 0, JoyZone::Centre},
        {32768, 32768 + 10926, 0, -3334, JoyZone::Down},
    };
    for (const Case& c : cases) {
        const JoyState s = joyStateFrom(reading(c.x, c.y));
        EXPECT_EQ(s.X, c.X) << c.x << "," << c.y;
        EXPECT_EQ(s.Y, c.Y) << c.x << "," << c.y;
        EXPECT_EQ(s.zone, c.zone) << c.x << "," << c.y;
    }
    const JoyState buttons = joyStateFrom(reading(32768, 32768, 0x5));
    EXPECT_TRUE(buttons.held(1));
    EXPECT_FALSE(buttons.held(2));
    EXPECT_TRUE(buttons.held(3));
    EXPECT_FALSE(buttons.held(4));
}

TEST(JoystickControl, MessagesRaiseTheirEventThenTheChangeEvent)
{
    // Loaded() is not called, so no stick is captured and the messages come only from the calls
    // below.
    JoystickControl control;
    EXPECT_EQ(control.ScanPeriod(), 250);
    EXPECT_EQ(control.MoveThreshHold(), 1000);
    EXPECT_EQ(control.Joysticks(), TJoystickSet(TJoysticks::joyJoystick1));
    std::string log;
    control.OnJoyStick1Move = [&](JoystickControl* sender) { log += sender == &control ? "1move " : "? "; };
    control.OnJoyStick1Change = [&](JoystickControl*) { log += "1change "; };
    control.OnJoyStick2Down = [&](JoystickControl*) { log += "2down "; };
    control.OnJoyStick2Change = [&](JoystickControl* sender) {
        log += "2change(" + std::to_string(sender->state(2).buttons) + ") ";
    };
    control.message(joystick::kJoy1Move, reading(65535, 32768));
    // This event has no handler here, so only the change event reaches the log.
    control.message(joystick::kJoy1ButtonUp, reading(65535, 32768));
    control.message(joystick::kJoy2ButtonDown, reading(32768, 32768, 0x1));
    control.message(joystick::kJoy2ButtonUp, reading(32768, 32768));
    // An unknown number must return before the state is stored: this reading would put stick 1 in
    // UpLeft, and the check for Right below would fail.
    control.message(0x3A5, reading(0, 0, 1));
    EXPECT_EQ(log, "1move 1change 1change 2down 2change(1) 2change(0) ");
    EXPECT_EQ(control.state(1).zone, JoyZone::Right);
}

namespace {

// The game window with SDL virtual joysticks standing in for real ones.
class JoystickWindowTest : public brikx::test::WindowTest {
protected:
    void SetUp() override
    {
        // The hint has to be set before SDL starts, and keeps it from installing its own SIGINT
        // and SIGTERM handlers.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        // The window goes first, while its sticks still exist; the handles, the devices and SDL's
        // joystick subsystem follow in that order.
        WindowTest::TearDown();
        for (SDL_Joystick* stick : m_sticks)
            SDL_JoystickClose(stick);
        // Detaching a device moves the later ones down an index, so the loop runs from the last to
        // the first.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            SDL_JoystickDetachVirtual(i);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    SDL_Joystick* plugIn()
    {
        // Two axes, four buttons and no hat. The result is a device index, but the calls that move
        // the stick need an open handle, which TearDown closes.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* stick = SDL_JoystickOpen(index);
        m_sticks.push_back(stick);
        return stick;
    }
    void recreateWindow()
    {
        // The component captures when the window is created.
        m_app.reset();
        // The qualified call runs only the base set-up, so SDL's joystick subsystem is not started
        // a second time and the single quit in TearDown still balances.
        WindowTest::SetUp();
    }
    // A reference into the running game, so each call reads the current piece; a test that
    // compares with an earlier one must keep a copy.
    PieceState& piece(PlayerId who) { return m_window->game().player(who).piece; }

    std::vector<SDL_Joystick*> m_sticks;
};

}  // namespace

TEST_F(JoystickWindowTest, StickHeldRightRepeatsTheMoveAndADiagonalDoesNothing)
{
    SDL_Joystick* stick = plugIn();
    recreateWindow();
    m_window->Show();
    m_window->joysticksOnClick();
    m_window->onePlayerClick();
    m_window->controller().stepTimer().setEnabled(false);  // the piece stays in its row

    SDL_JoystickSetVirtualAxis(stick, 0, 32767);
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);  // down-right
    pumpEvents(400);
    EXPECT_EQ(piece(PlayerId::One).x, 5) << "a diagonal sends nothing";
    EXPECT_EQ(piece(PlayerId::One).y, 1);

    SDL_JoystickSetVirtualAxis(stick, 1, 0);  // right
    // Held right, the piece moves on, poll after poll, until the wall stops it.
    EXPECT_TRUE(spinUntil([&] { return !canMoveRight(m_window->game().player(PlayerId::One).playfield, piece(PlayerId::One)); }));
    // The piece began at column 5, so a value above 6 takes at least two moves from one unbroken
    // push.
    EXPECT_GT(piece(PlayerId::One).x, 6);

    SDL_JoystickSetVirtualAxis(stick, 0, -32768);  // left, with the menu Off: nothing
    m_window->joysticksOffClick();
    // The piece stands at the right wall with room to its left, so a move that got through would
    // show.
    const int x = piece(PlayerId::One).x;
    pumpEvents(300);
    EXPECT_EQ(piece(PlayerId::One).x, x);
}

TEST_F(JoystickWindowTest, FireButtonTurnsEvenWithTheMenuOff)
{
    SDL_Joystick* stick = plugIn();
    recreateWindow();
    m_window->Show();
    m_window->onePlayerClick();
    ASSERT_TRUE(m_window->joysticksOffItem->isChecked());
    SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
    EXPECT_TRUE(spinUntil([&] { return piece(PlayerId::One).rotation == 2; }));
    SDL_JoystickSetVirtualButton(stick, 0, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED);  // button 2 does nothing
    pumpEvents(200);
    // This also shows that releasing button 1 does not turn the piece again.
    EXPECT_EQ(piece(PlayerId::One).rotation, 2);
}

TEST_F(JoystickWindowTest, JoystickTwoMovesOnlyInAMatchButAlwaysTurns)
{
    // Attached only to take the first number, so that the next stick is joystick 2.
    plugIn();
    SDL_Joystick* second = plugIn();
    recreateWindow();
    m_window->Show();
    m_window->joysticksOnClick();
    m_window->twoPlayersClick();
    m_window->stopClick();
    m_window->onePlayerClick();  // one player: player 2's piece is left from the match
    m_window->controller().stepTimer().setEnabled(false);
    const PieceState before = piece(PlayerId::Two);
    SDL_JoystickSetVirtualAxis(second, 0, 32767);
    pumpEvents(400);
    EXPECT_EQ(piece(PlayerId::Two).x, before.x) << "no moves for player 2 outside a match";
    SDL_JoystickSetVirtualButton(second, 0, SDL_PRESSED);
    EXPECT_TRUE(spinUntil([&] { return piece(PlayerId::Two).rotation != before.rotation; })) << "but a turn";
    SDL_JoystickSetVirtualButton(second, 0, SDL_RELEASED);

    m_window->stopClick();
    m_window->twoPlayersClick();
    m_window->controller().stepTimer().setEnabled(false);
    // The stick has been held right since before this match, so the move needs no new push.
    EXPECT_TRUE(spinUntil([&] { return piece(PlayerId::Two).x > 5; })) << "in a match it moves";
}

TEST_F(JoystickWindowTest, JoystickTwoDoesNothingAgainstTheComputer)
{
    SDL_Joystick* first = plugIn();
    SDL_Joystick* second = plugIn();
    recreateWindow();
    m_window->Show();
    m_window->joysticksOnClick();
    m_window->opponentItems().matchItem->trigger();
    m_window->controller().stepTimer().setEnabled(false);
    m_window->opponentItems().computer().end();  // the computer's piece holds still for the check
    const PieceState before = piece(PlayerId::Two);
    SDL_JoystickSetVirtualAxis(second, 0, 32767);
    SDL_JoystickSetVirtualButton(second, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(first, 0, 32767);
    // Waiting for the first stick to act shows that stick input is being handled; without that,
    // player 2's unchanged piece would prove little.
    EXPECT_TRUE(spinUntil([&] { return piece(PlayerId::One).x > 5; })) << "the person's stick plays";
    pumpEvents(200);
    EXPECT_EQ(piece(PlayerId::Two).x, before.x) << "the second stick moves nothing";
    EXPECT_EQ(piece(PlayerId::Two).rotation, before.rotation) << "nor turns";
}

TEST_F(JoystickWindowTest, StickPluggedInWhileTheWindowIsOpenWorks)
{
    m_window->Show();
    m_window->joysticksOnClick();
    m_window->onePlayerClick();
    m_window->controller().stepTimer().setEnabled(false);
    pumpEvents(100);
    SDL_Joystick* stick = plugIn();
    // Pushed before the event loop runs again, so the plug watch finds the stick already held
    // right, and that position must still move the piece.
    SDL_JoystickSetVirtualAxis(stick, 0, 32767);
    // The watch looks for new sticks once a second, so the longer limit leaves room for several
    // tries.
    EXPECT_TRUE(spinUntil([&] { return piece(PlayerId::One).x > 5; }, 10000));
}
