/*
 * Turns the computer's decisions into timed actions between the steps of a game. Once begin() has
 * attached it, the controller calls beforeStep() ahead of a step, which stops the slot timer and
 * posts afterStep(); that lets the player look at the game again and opens the next interval.
 * Within an interval armSlot() and slot() hand over to each other through one single-shot timer
 * until the slots run out. m_player is also the on/off switch: it is null outside begin() and
 * end(), and the handlers a late event can reach test it first.
 */
#include "game/window/computerinput.h"

#include "game/store/gamemodel.h"
#include "game/window/gamecontroller.h"
#include "toolkit/application.h"

namespace brikx::engine {

ComputerInput::ComputerInput(GameController& controller, GameModel& model, QObject* parent)
    : QObject(parent), m_controller(controller), m_model(model)
{
    m_slotTimer.setSingleShot(true);
    m_slotTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_slotTimer, &QTimer::timeout, this, handler(this, &ComputerInput::slot));
    m_clock.start();
    m_model.subscribe(this, [this](GameModel::Change change) {
        if (change == GameModel::Change::Session)
            sessionChanged();
    });
}

ComputerInput::~ComputerInput() { m_model.unsubscribe(this); }

void ComputerInput::begin(Strength strength, PlayerId who, std::uint64_t seed)
{
    m_player = std::make_unique<ComputerPlayer>(playStyle(strength), who, seed);
    m_paused = false;
    // Dated back by one whole period, so the pace does not hold up the first slot: with a period
    // of 80 and the clock at 1000 this is 920, and an action is allowed from 1000 on.
    m_lastAction = m_clock.elapsed() - m_player->style().pace.periodMs;
    m_controller.setStepListener([this](std::int64_t) { beforeStep(); });
    m_seenSteps = m_controller.stepsSinceStart();
    m_player->start(m_controller.game());
    startInterval();
}

void ComputerInput::end()
{
    if (!m_player)
        return;
    m_slotTimer.stop();
    m_controller.setStepListener({});
    m_player.reset();
}

void ComputerInput::beforeStep()
{
    // A slot that comes after the step would act on the next interval unplanned: the step
    // ends the interval's slots, and the piece is looked at again once the step is done.
    m_slotTimer.stop();
    // Runs from the event loop, after the step in progress has returned; with this object as
    // context, the call is dropped if the object is gone by then.
    QTimer::singleShot(0, this, [this] { guard([this] { afterStep(); }); });
}

void ComputerInput::afterStep()
{
    // An unchanged step count means the step was already looked at, by playInterval() or an
    // earlier posted call; opening the interval again would hand out its slots twice.
    if (!m_player || m_controller.stepsSinceStart() == m_seenSteps)
        return;
    m_seenSteps = m_controller.stepsSinceStart();
    m_player->afterStep(m_controller.game());
    startInterval();
}

void ComputerInput::startInterval()
{
    m_intervalStart = m_clock.elapsed();
    m_interval = m_controller.game().interval();
    m_slot = 0;
    armSlot();
}

void ComputerInput::armSlot()
{
    if (!m_player || m_paused || m_slot >= m_player->slotCount(m_interval))
        return;
    // The later of the slot's own time and one period after the last action. With the interval
    // begun at 1000, offset 100, last action at 1050 and period 120, that is max(1100, 1170) =
    // 1170; if the clock already reads 1180, the wait is 0, not -10.
    const qint64 due = std::max(m_intervalStart + m_player->slotOffset(m_interval, m_slot),
                                m_lastAction + m_player->style().pace.periodMs);
    m_slotTimer.start(int(std::max<qint64>(0, due - m_clock.elapsed())));
}

void ComputerInput::slot()
{
    if (!m_player || m_paused)
        return;
    // A timer may fire early by a millisecond: the pace is kept, whatever the timer says.
    if (m_clock.elapsed() < m_lastAction + m_player->style().pace.periodMs) {
        armSlot();
        return;
    }
    takeSlot();
    armSlot();
}

bool ComputerInput::takeSlot()
{
    // The slot is used up even when the player has no action for it; otherwise the loop in
    // playInterval() would not end.
    const auto key = m_player->act(m_controller.game(), m_slot++);
    if (!key)
        return false;
    m_lastAction = m_clock.elapsed();
    m_controller.act({m_player->player(), *key});
    return true;
}

void ComputerInput::playInterval()
{
    afterStep();
    while (m_player && m_slot < m_player->slotCount(m_interval))
        takeSlot();
}

void ComputerInput::sessionChanged()
{
    if (!m_player)
        return;
    switch (m_model.session().state) {
    case SessionState::Idle:
        end();
        break;
    case SessionState::Paused:
        m_paused = true;
        m_slotTimer.stop();
        break;
    case SessionState::Running:
        if (m_paused) {
            // Continuing restarts the step timer: the interval's remaining slots start over
            // with it.
            m_paused = false;
            // m_slot is kept, so slots taken before the pause are not played again; only the
            // offsets of the remaining ones count from now.
            m_intervalStart = m_clock.elapsed();
            armSlot();
        }
        break;
    }
}

}  // namespace brikx::engine
