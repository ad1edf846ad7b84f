#include "toolkit/banner.h"

#include "platform/sysinfo.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace brikx {

std::int64_t Banner::Motion::steps(std::int64_t nowMs) const
{
    if (!active)
        return stepsBefore;
    return stepsBefore + (nowMs - startMs) / interval;
}

int Banner::Motion::position(std::int64_t nowMs, int round) const
{
    if (round <= 0)
        return 0;
    return static_cast<int>((steps(nowMs) * step) % round);
}

Banner::Banner(QWidget* parent) : QWidget(parent), m_clock(&sysinfo::monotonicMs)
{
    // Every pixel is painted from the round's picture: nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &Banner::tick);
    m_afterQueuedFrames.setSingleShot(true);
    connect(&m_afterQueuedFrames, &QTimer::timeout, this, [this] {
        m_directUsable = false;
        update();
        // A busy display may show the last of those frames later than their time: once more,
        // well after.
        if (std::exchange(m_lateRepaintDue, false))
            m_afterQueuedFrames.start(250);
    });
    m_motion.startMs = m_clock();
}

Banner::~Banner() { stopDrawer(); }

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
    m_motion.stepsBefore = steps() * m_motion.step / std::max(pixels, 1);
    m_motion.startMs = m_clock();
    m_motion.step = std::max(pixels, 1);
    stopDrawer();
    restart();
}

void Banner::setInterval(int milliseconds)
{
    m_motion.stepsBefore = steps();
    m_motion.startMs = m_clock();
    m_motion.interval = std::max(milliseconds, 1);
    stopDrawer();
    restart();
}

void Banner::setActive(bool active)
{
    if (active == m_motion.active)
        return;
    m_motion.stepsBefore = steps();
    m_motion.startMs = m_clock();
    m_motion.active = active;
    stopDrawer();
    restart();
}

void Banner::setClock(Clock clock)
{
    m_motion.stepsBefore = 0;
    m_clock = std::move(clock);
    m_motion.startMs = m_clock();
    stopDrawer();
    restart();
}

int Banner::position() const { return m_motion.position(m_clock(), roundHeight()); }

std::int64_t Banner::tickIntervalNs() const
{
    const QWindow* handle = window()->windowHandle();
    const qreal hertz = handle && handle->screen() ? handle->screen()->refreshRate() : 0;
    const auto frame = hertz >= 1 ? std::int64_t(1e9 / hertz) : 0;
    return std::max(std::int64_t(m_motion.interval) * 1000000, frame);
}

// Scrolling goes on (through the toolkit's timer until the thread can take over) while the
// banner shows and runs.
void Banner::restart()
{
    if (m_motion.active && isVisible())
        m_ticker.start(int((tickIntervalNs() + 999999) / 1000000));
    else
        m_ticker.stop();
}

void Banner::tick()
{
    // A tick may come late or twice in a step; only a new position is worth a repaint. The
    // repaint is done at once: a posted one would wake the event loop a second time each tick.
    const int at = position();
    if (at == m_shown)
        return;
    if (startDrawer())
        m_ticker.stop();
    else
        repaint();
}

bool Banner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::Expose) {
        m_directUsable = false;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void Banner::invalidate()
{
    stopDrawer();
    m_lineHeight = -1;
    m_round = QImage();
    m_directUsable = false;
    update();
    restart();
}

int Banner::lineHeight() const
{
    if (m_lineHeight < 0)
        m_lineHeight = QFontMetrics(font()).lineSpacing();
    return m_lineHeight;
}

void Banner::renderRound()
{
    const int round = roundHeight();
    const qreal ratio = devicePixelRatioF();
    m_round = QImage(QSize(std::max(width(), 1), std::max(round, 1)) * ratio, QImage::Format_RGB32);
    m_round.setDevicePixelRatio(ratio);
    m_round.fill(m_color);
    QPainter painter(&m_round);
    painter.setFont(font());
    painter.setPen(m_textColor);
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRect line(0, i * lineHeight(), width(), lineHeight());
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
        painter.drawImage(0, y, m_round);
    m_shown = at;
    // What the toolkit holds of the window now matches the screen again.
    m_directUsable = true;
}

void Banner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    restart();
}

void Banner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopDrawer();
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
