#include "toolkit/banner.h"

#include "platform/sysinfo.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace brikx {

Banner::Banner(QWidget* parent) : QWidget(parent), m_clock(&sysinfo::monotonicMs)
{
    // Every pixel is painted from the round's picture: nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(m_interval);
    connect(&m_ticker, &QTimer::timeout, this, &Banner::tick);
    m_startMs = m_clock();
    invalidate();
}

void Banner::setLines(const QStringList& lines)
{
    m_lines = lines;
    invalidate();
}

void Banner::setTextColor(const QColor& color)
{
    m_textColor = color;
    invalidate();
}

void Banner::setColor(const QColor& color)
{
    m_color = color;
    invalidate();
}

void Banner::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    invalidate();
}

void Banner::setStep(int pixels)
{
    m_stepsBefore = steps() * m_step / std::max(pixels, 1);
    m_startMs = m_clock();
    m_step = std::max(pixels, 1);
}

void Banner::setInterval(int milliseconds)
{
    m_stepsBefore = steps();
    m_startMs = m_clock();
    m_interval = std::max(milliseconds, 1);
    m_ticker.setInterval(m_interval);
}

void Banner::setActive(bool active)
{
    if (active == m_active)
        return;
    m_stepsBefore = steps();
    m_startMs = m_clock();
    m_active = active;
    if (m_active && isVisible())
        m_ticker.start();
    else
        m_ticker.stop();
}

void Banner::setClock(Clock clock)
{
    m_stepsBefore = 0;
    m_clock = std::move(clock);
    m_startMs = m_clock();
}

std::int64_t Banner::steps() const
{
    if (!m_active)
        return m_stepsBefore;
    return m_stepsBefore + (m_clock() - m_startMs) / m_interval;
}

int Banner::position() const
{
    const int round = roundHeight();
    if (round <= 0)
        return 0;
    return static_cast<int>((steps() * m_step) % round);
}

void Banner::tick()
{
    // A tick may come late or twice in a step; only a new position is worth a repaint. The
    // repaint is done at once: a posted one would wake the event loop a second time each tick.
    if (position() != m_shown)
        repaint();
}

void Banner::invalidate()
{
    m_lineHeight = QFontMetrics(font()).lineSpacing();
    m_round = QPixmap();
    update();
}

void Banner::renderRound()
{
    const int round = roundHeight();
    const qreal ratio = devicePixelRatioF();
    m_round = QPixmap(QSize(std::max(width(), 1), std::max(round, 1)) * ratio);
    m_round.setDevicePixelRatio(ratio);
    m_round.fill(m_color);
    QPainter painter(&m_round);
    painter.setFont(font());
    painter.setPen(m_textColor);
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRect line(0, i * m_lineHeight, width(), m_lineHeight);
        painter.drawText(line, int(m_alignment | Qt::AlignTop) | Qt::TextDontClip, m_lines[i]);
    }
}

void Banner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int round = roundHeight();
    if (round <= 0) {
        painter.fillRect(rect(), m_color);
        return;
    }
    if (m_round.isNull())
        renderRound();
    const int at = position();
    // The round again right below itself, as often as the banner is tall: no gap.
    for (int y = -at; y < height(); y += round)
        painter.drawPixmap(0, y, m_round);
    m_shown = at;
}

void Banner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_active)
        m_ticker.start();
}

void Banner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_ticker.stop();
}

void Banner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    invalidate();
}

void Banner::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(event);
}

}  // namespace brikx
