#include "toolkit/rotatelabel.h"

#include <QEvent>
#include <QPainter>

namespace brikx {

RotateLabel::RotateLabel(QWidget* parent) : QWidget(parent)
{
    // Messages sit over the playfield; clicks belong to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    relayout();
}

void RotateLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void RotateLabel::setTextColor(const QColor& color)
{
    m_look.color = color;
    update();
}

void RotateLabel::setEffect(TextEffect effect)
{
    m_look.effect = effect;
    relayout();
}

void RotateLabel::setAngle(int degrees)
{
    m_look.angle = degrees;
    relayout();
}

void RotateLabel::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    relayout();
}

TextLook RotateLabel::look() const
{
    TextLook look = m_look;
    look.font = font();
    return look;
}

QSize RotateLabel::sizeHint() const
{
    return turnedEffectTextSize(m_text, look());
}

void RotateLabel::relayout()
{
    if (m_autoSize)
        resize(sizeHint());
    updateGeometry();
    update();
}

void RotateLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintEffectText(painter, rect(), Qt::AlignLeft | Qt::AlignTop, m_text, look());
}

void RotateLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(event);
}

}  // namespace brikx
