/*
 * Draws a frameless button and keeps track of whether the pointer is over it. The setters store a
 * picture or colour and schedule a repaint; enter and leave events flip the hot flag in the same
 * way. Painting then works out the look afresh from the enabled, hot and held states, with
 * disabled taking precedence over hot. Clicks and the held state come from QAbstractButton.
 */
#include "toolkit/explorerbutton.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace brikx {

namespace {

// With a glyph 15 pixels wide the caption starts at 2 + 15 + 4 = 21.
constexpr int kMargin = 2;   // from the left edge to the glyph
constexpr int kSpacing = 4;  // from the glyph to the caption

}  // namespace

ExplorerButton::ExplorerButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void ExplorerButton::setGlyph(const QPixmap& glyph)
{
    m_glyph = glyph;
    // Only the normal glyph counts in sizeHint(), so the setters for the other two pictures just
    // repaint.
    updateGeometry();
    update();
}

void ExplorerButton::setHotGlyph(const QPixmap& glyph)
{
    m_hotGlyph = glyph;
    update();
}

void ExplorerButton::setDisabledGlyph(const QPixmap& glyph)
{
    m_disabledGlyph = glyph;
    update();
}

void ExplorerButton::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void ExplorerButton::setHotTextColor(const QColor& color)
{
    m_hotTextColor = color;
    update();
}

QPixmap ExplorerButton::currentGlyph() const
{
    // Tested before the hot state, so a button disabled under the pointer does not keep its hot
    // picture.
    if (!isEnabled()) {
        // With neither picture set this returns a null pixmap, and the style is not asked to grey
        // a null one.
        if (!m_disabledGlyph.isNull() || m_glyph.isNull())
            return m_disabledGlyph;
        QStyleOption option;
        option.initFrom(this);
        return style()->generatedIconPixmap(QIcon::Disabled, m_glyph, &option);
    }
    if (m_hot && !m_hotGlyph.isNull())
        return m_hotGlyph;
    return m_glyph;
}

QSize ExplorerButton::sizeHint() const
{
    // Measured in layout units: a 30x18 pixmap with a device pixel ratio of 2 counts as 15x9.
    const QSize glyph = m_glyph.deviceIndependentSize().toSize();
    if (text().isEmpty())
        return glyph + QSize(2 * kMargin, 2 * kMargin);
    const QFontMetrics metrics(font());
    return {kMargin + glyph.width() + kSpacing + metrics.horizontalAdvance(text()) + kMargin,
            std::max(glyph.height(), metrics.height()) + 2 * kMargin};
}

void ExplorerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A held button moves its content a pixel down and right, as flat buttons do.
    const QPoint press = isDown() ? QPoint(1, 1) : QPoint(0, 0);
    const QPixmap glyph = currentGlyph();
    const QSize glyphSize = glyph.deviceIndependentSize().toSize();
    if (text().isEmpty()) {
        // The margin plays no part here: a 25x36 picture in a 33x40 button lands at (4, 2).
        const QPoint at((width() - glyphSize.width()) / 2, (height() - glyphSize.height()) / 2);
        painter.drawPixmap(at + press, glyph);
        return;
    }
    // Without a glyph the caption moves up to the margin itself.
    int x = kMargin;
    if (!glyph.isNull()) {
        painter.drawPixmap(QPoint(x, (height() - glyphSize.height()) / 2) + press, glyph);
        x += glyphSize.width() + kSpacing;
    }
    QColor color = m_hot ? m_hotTextColor : m_textColor;
    if (!isEnabled())
        color = palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.setPen(color);
    painter.setFont(font());
    const QRect textRect(x, 0, width() - x, height());
    // The rectangle is shifted, not shrunk, so a held caption moves by the same pixel as its
    // glyph.
    painter.drawText(textRect.translated(press), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void ExplorerButton::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ExplorerButton::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ExplorerButton::changeEvent(QEvent* event)
{
    // Enabling changes the picture and colour, a new font the caption's width and height.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

}  // namespace brikx
