#include "toolkit/effectlabel.h"

#include <QEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

namespace brikx {

EffectLabel::EffectLabel(QWidget* parent) : EffectLabel(QString(), parent) {}

// Measured when first polished, or sooner once its look changes: a label is nearly always given
// its font or its place right after it is made, and measuring it in the application's font
// first would load that face for nothing while the window is being made.
EffectLabel::EffectLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text), m_sizePending(true) {}

void EffectLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void EffectLabel::setTextColor(const QColor& color)
{
    m_look.color = color;
    update();
}

void EffectLabel::setEffect(TextEffect effect)
{
    m_look.effect = effect;
    relayout();
}

void EffectLabel::setHighlightColor(const QColor& color)
{
    m_look.highlight = color;
    update();
}

void EffectLabel::setShadowColor(const QColor& color)
{
    m_look.shadow = color;
    update();
}

void EffectLabel::setDepth(int pixels)
{
    m_look.depth = pixels;
    relayout();
}

void EffectLabel::setAngle(int degrees)
{
    m_look.angle = degrees;
    relayout();
}

void EffectLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void EffectLabel::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    relayout();
}

TextLook EffectLabel::look() const
{
    TextLook look = m_look;
    look.font = font();
    if (!isEnabled())
        look.color = palette().color(QPalette::Disabled, QPalette::WindowText);
    // Held down, a button label sinks: its light and dark edges change places.
    if (m_pressed && m_pressedInside && look.effect == TextEffect::Raised)
        look.effect = TextEffect::Sunken;
    return look;
}

QSize EffectLabel::sizeHint() const
{
    return turnedEffectTextSize(m_text, look());
}

void EffectLabel::relayout()
{
    m_sizePending = false;
    if (m_autoSize)
        resize(sizeHint());
    updateGeometry();
    update();
}

bool EffectLabel::clickable() const
{
    static const QMetaMethod clickedSignal = QMetaMethod::fromSignal(&EffectLabel::clicked);
    return isSignalConnected(clickedSignal);
}

void EffectLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintEffectText(painter, rect(), m_alignment, m_text, look());
}

void EffectLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !clickable()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressedInside = true;
    update();
}

void EffectLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_pressedInside) {
        m_pressedInside = inside;
        update();
    }
}

void EffectLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

bool EffectLabel::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && m_sizePending)
        relayout();
    return QWidget::event(event);
}

void EffectLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        relayout();
    else if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

EffectLabel* placedLabel(QWidget* parent, const QString& text, QRect at, const QFont& font, const QColor& color,
                         LabelRole role, const QString& hint)
{
    auto* label = new EffectLabel(text, parent);
    // Fixed first, so that the font is not measured for a size the place then overrides.
    label->setAutoSize(false);
    label->setFont(font);
    label->setTextColor(color);
    label->setGeometry(at);
    if (role == LabelRole::Button)
        label->setCursor(Qt::PointingHandCursor);
    if (!hint.isEmpty())
        label->setToolTip(hint);
    return label;
}

}  // namespace brikx
