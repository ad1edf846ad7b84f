#include "toolkit/banner.h"

#include "platform/sysinfo.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace brikx {

namespace {

// The display connection when the program runs on X, else null (the offscreen platform).
xcb_connection_t* xConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether a window of DEPTH takes the banner's 32-bit pixels as they lie in memory.
bool takesPixelsAsTheyAre(xcb_connection_t* c, std::uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32))
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return false;
}

}  // namespace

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

Banner::~Banner()
{
    if (m_context)
        if (xcb_connection_t* c = xConnection())
            xcb_free_gc(c, m_context);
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
    const int at = position();
    if (at != m_shown && !drawOnScreen(at))
        repaint();
}

bool Banner::drawOnScreen(int at)
{
    xcb_connection_t* c = xConnection();
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    const int round = roundHeight();
    if (!c || !handle || devicePixelRatioF() != 1.0 || round < height() || width() <= 0 || height() <= 0
        || m_round.isNull() || m_round.width() != width())
        return false;
    if (m_watched != handle) {
        // Exposing the window shows what the toolkit holds of it, which the steps drawn
        // here never updated: each exposure has the banner painted the usual way first.
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = handle;
        m_watched->installEventFilter(this);
        m_directUsable = false;
        if (m_context)
            xcb_free_gc(c, m_context);
        m_context = 0;
        m_windowId = std::uint32_t(top->winId());
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, m_windowId), nullptr);
        const bool suits = geometry && takesPixelsAsTheyAre(c, geometry->depth);
        m_depth = geometry ? geometry->depth : 0;
        std::free(geometry);
        if (suits) {
            m_context = xcb_generate_id(c);
            xcb_create_gc(c, m_context, m_windowId, 0, nullptr);
        }
    }
    const std::size_t lineBytes = std::size_t(m_round.bytesPerLine());
    if (!m_directUsable || !m_context || lineBytes != std::size_t(width()) * 4
        || lineBytes * std::size_t(height()) + 32 > std::size_t(xcb_get_maximum_request_length(c)) * 4)
        return false;
    // The round from AT down, then from its top again: two slices at most.
    const QPoint origin = mapTo(top, QPoint(0, 0));
    int row = at;
    for (int y = 0; y < height();) {
        const int rows = std::min(height() - y, round - row);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_windowId, m_context, std::uint16_t(width()), std::uint16_t(rows),
                      std::int16_t(origin.x()), std::int16_t(origin.y() + y), 0, m_depth,
                      std::uint32_t(lineBytes * std::size_t(rows)), m_round.constScanLine(row));
        y += rows;
        row = 0;
    }
    xcb_flush(c);
    m_shown = at;
    return true;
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
    m_lineHeight = QFontMetrics(font()).lineSpacing();
    m_round = QImage();
    m_directUsable = false;
    update();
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
        painter.drawImage(0, y, m_round);
    m_shown = at;
    // What the toolkit holds of the window now matches the screen again.
    m_directUsable = true;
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
