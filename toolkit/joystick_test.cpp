/*
 * Drives the joystick services through an SDL virtual stick and checks the exact messages that
 * reach a receiver. A test sets axes and buttons on the virtual device, then runs the event loop
 * so that the capture's timer can poll it and the posted events can arrive. Nothing is polled or
 * delivered outside that loop, so several changes made between two pumps are seen together by one
 * poll. The fixture attaches the stick before each test and ends the capture before taking the
 * stick away.
 */
#include "toolkit/joystick.h"
#include "toolkit/testsupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <SDL.h>

#include <gtest/gtest.h>

#include <vector>

using namespace brikx;
using joystick::JoystickEvent;

using brikx::test::ensureApp;
using brikx::test::pumpEvents;
using brikx::test::spinUntil;

namespace {

// An event flattened to plain numbers, so that a whole sequence of messages can be compared in one
// expectation.
struct Message {
    int message;
    unsigned buttons, changed;
    unsigned x, y;
    bool operator==(const Message&) const = default;
};

// Lets a failed expectation print messages readably: the code and button masks in hex, the
// positions in decimal. The switch back to decimal matters because a stream keeps its base.
std::ostream& operator<<(std::ostream& out, const Message& m)
{
    return out << std::hex << "{0x" << m.message << ", held 0x" << m.buttons << ", changed 0x" << m.changed << std::dec
               << ", x " << m.x << ", y " << m.y << "}";
}

class Receiver : public QObject {
public:
    std::vector<Message> messages;

protected:
    void customEvent(QEvent* event) override
    {
        // The event type is registered at run time, so it has to be asked for, and the cast is
        // valid only after this check.
        if (event->type() == JoystickEvent::eventType()) {
            auto* e = static_cast<JoystickEvent*>(event);
            const joystick::JoystickReading& r = e->reading();
            messages.push_back({e->message(), r.buttons, r.changed, r.x, r.y});
        }
    }
};

// A virtual joystick with two axes and four buttons: SDL's stand-in for a real one.
class JoystickTest : public ::testing::Test {
protected:
    // The stick must get index 0, because joystick 1 is SDL's first device; with a real joystick
    // plugged in, the assertion stops the test. SDL counts its subsystem starts, so this one
    // stands beside the start that the services make and keep.
    void SetUp() override
    {
        ensureApp();
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        ASSERT_EQ(index, 0) << SDL_GetError();
        m_stick = SDL_JoystickOpen(index);
        ASSERT_NE(m_stick, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        // The capture has its own open handle and a running timer, so it ends before the device is
        // closed and detached.
        joystick::releaseCapture(joystick::kJoystick1);
        SDL_JoystickClose(m_stick);
        SDL_JoystickDetachVirtual(0);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    SDL_Joystick* m_stick = nullptr;
    Receiver m_receiver;
};

}  // namespace

// Axis value 32767 is reported as 32767 + 32768 = 65535. Each pump sees a move and a button change
// in the same poll, and the move is posted first, already carrying the new button mask.
TEST_F(JoystickTest, PushedRightAndPressedSendsMovesAndButtons)
{
    ASSERT_EQ(joystick::setThreshold(joystick::kJoystick1, 1000), 0);
    ASSERT_EQ(joystick::setCapture(&m_receiver, joystick::kJoystick1, 10, true), 0);
    pumpEvents(60);
    EXPECT_TRUE(m_receiver.messages.empty()) << "a stick at rest says nothing";

    SDL_JoystickSetVirtualAxis(m_stick, 0, 32767);
    SDL_JoystickSetVirtualButton(m_stick, 0, SDL_PRESSED);
    pumpEvents(60);
    SDL_JoystickSetVirtualButton(m_stick, 0, SDL_RELEASED);
    SDL_JoystickSetVirtualAxis(m_stick, 0, 0);
    SDL_JoystickSetVirtualAxis(m_stick, 1, 32767);
    pumpEvents(60);
    const std::vector<Message> expected = {
        {joystick::kJoy1Move, 0x1, 0x0, 65535, 32768},
        {joystick::kJoy1ButtonDown, 0x1, 0x1, 65535, 32768},  // button 1 held, and it changed
        {joystick::kJoy1Move, 0x0, 0x0, 32768, 65535},        // pulled towards the player
        {joystick::kJoy1ButtonUp, 0x0, 0x1, 32768, 65535},
    };
    EXPECT_EQ(m_receiver.messages, expected);
}

TEST_F(JoystickTest, MovesWithinTheThresholdSendNothing)
{
    // The threshold belongs to the joystick number and outlives a capture, so the test sets its
    // own rather than inherit one.
    joystick::setThreshold(joystick::kJoystick1, 1000);
    ASSERT_EQ(joystick::setCapture(&m_receiver, joystick::kJoystick1, 10, true), 0);
    SDL_JoystickSetVirtualAxis(m_stick, 0, 1000);
    SDL_JoystickSetVirtualAxis(m_stick, 1, -1000);
    pumpEvents(80);
    EXPECT_TRUE(m_receiver.messages.empty());

    // The limit is exclusive: a distance of 1000 was silent, 1001 reports. The message also
    // carries y at 32768 - 1000 = 31768, although y alone had not moved far enough.
    SDL_JoystickSetVirtualAxis(m_stick, 0, 1001);
    pumpEvents(80);
    EXPECT_EQ(m_receiver.messages, (std::vector<Message>{{joystick::kJoy1Move, 0, 0, 33769, 31768}}));
}

TEST_F(JoystickTest, CaptureWithoutChangesOnlyReportsEveryPeriodUntilReleased)
{
    ASSERT_EQ(joystick::setCapture(&m_receiver, joystick::kJoystick1, 20, false), 0);
    pumpEvents(200);
    // A 20 ms period fits ten times into 200 ms. The upper limit allows one more, and the low
    // lower limit leaves room for a slow machine.
    EXPECT_GE(m_receiver.messages.size(), 4u);
    EXPECT_LE(m_receiver.messages.size(), 11u) << "one a period, no more";
    for (const Message& m : m_receiver.messages)
        EXPECT_EQ(m, (Message{joystick::kJoy1Move, 0, 0, 32768, 32768}));

    joystick::releaseCapture(joystick::kJoystick1);
    // Messages posted before the release may still be queued; they are delivered and dropped here,
    // so that anything arriving later would come from a capture still running.
    pumpEvents(20);
    m_receiver.messages.clear();
    SDL_JoystickSetVirtualButton(m_stick, 0, SDL_PRESSED);
    pumpEvents(60);
    EXPECT_TRUE(m_receiver.messages.empty()) << "released";
}

TEST_F(JoystickTest, CaptureFailsQuietlyWithoutTheJoystick)
{
    Receiver other;
    EXPECT_EQ(joystick::setCapture(&m_receiver, joystick::kJoystick2, 10, true), joyerr::kUnplugged);
    EXPECT_EQ(joystick::setCapture(&m_receiver, 7, 10, true), joyerr::kParams);
    ASSERT_EQ(joystick::setCapture(&m_receiver, joystick::kJoystick1, 10, true), 0);
    // Only a different receiver is turned away; the holder itself may capture again.
    EXPECT_EQ(joystick::setCapture(&other, joystick::kJoystick1, 10, true), joyerr::kNoCanDo);
    EXPECT_EQ(joystick::releaseCapture(joystick::kJoystick2), 0) << "releasing what is not captured";
}
