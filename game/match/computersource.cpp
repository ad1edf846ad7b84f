#include "game/match/computersource.h"

#include "game/match/matchsession.h"

#include <algorithm>

namespace brikx::engine {

ComputerSource::ComputerSource(MatchSession& session, Clock& clock) : m_session(session), m_clock(clock)
{
    m_slotTimer = m_clock.makeTicker([this] { slot(); });
}

ComputerSource::~ComputerSource() = default;

void ComputerSource::begin(Strength strength, PlayerId who, std::uint64_t seed)
{
    m_player = std::make_unique<ComputerPlayer>(playStyle(strength), who, seed);
    m_session.bind(who, this);
    m_paused = false;
    m_lastAction = m_clock.now() - m_player->style().pace.periodMs;
    m_seenSteps = m_session.steps();
    m_player->start(m_session.game());
    startInterval();
}

void ComputerSource::end()
{
    m_slotTimer->setEnabled(false);
    m_player.reset();
}

void ComputerSource::beforeStep(std::int64_t)
{
    // A slot that came after the step would act on the next interval unplanned: the step ends
    // the interval's slots, and the piece is looked at again once the step is done.
    m_slotTimer->setEnabled(false);
}

void ComputerSource::stepped(const StepResult&) { afterStep(); }

void ComputerSource::afterStep()
{
    if (!m_player || m_session.steps() == m_seenSteps || !m_session.inProgress())
        return;
    m_seenSteps = m_session.steps();
    m_player->afterStep(m_session.game());
    startInterval();
}

void ComputerSource::startInterval()
{
    m_intervalStart = m_clock.now();
    m_interval = m_session.game().interval();
    m_slot = 0;
    armSlot();
}

void ComputerSource::armSlot()
{
    m_slotTimer->setEnabled(false);
    if (!m_player || m_paused || m_slot >= m_player->slotCount(m_interval))
        return;
    const std::int64_t due = std::max(m_intervalStart + m_player->slotOffset(m_interval, m_slot),
                                      m_lastAction + m_player->style().pace.periodMs);
    m_slotTimer->setInterval(int(std::max<std::int64_t>(0, due - m_clock.now())));
    m_slotTimer->setEnabled(true);
}

void ComputerSource::slot()
{
    m_slotTimer->setEnabled(false);
    if (!m_player || m_paused)
        return;
    // A timer may fire early by a millisecond: the pace is kept, whatever the timer says.
    if (m_clock.now() < m_lastAction + m_player->style().pace.periodMs) {
        armSlot();
        return;
    }
    takeSlot();
    armSlot();
}

bool ComputerSource::takeSlot()
{
    const auto key = m_player->act(m_session.game(), m_slot++);
    if (!key)
        return false;
    m_lastAction = m_clock.now();
    m_session.act({m_player->player(), *key});
    return true;
}

void ComputerSource::playInterval()
{
    afterStep();
    while (m_player && m_slot < m_player->slotCount(m_interval))
        takeSlot();
}

void ComputerSource::paused(bool paused)
{
    if (!m_player)
        return;
    if (paused) {
        m_paused = true;
        m_slotTimer->setEnabled(false);
    } else if (m_paused) {
        // Continuing restarts the step timer: the interval's remaining slots start over with it.
        m_paused = false;
        m_intervalStart = m_clock.now();
        armSlot();
    }
}

void ComputerSource::ended(const MatchEnd&) { end(); }

}  // namespace brikx::engine
