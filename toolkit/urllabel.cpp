#include "toolkit/urllabel.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace brikx {

UrlLabel::UrlLabel(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    relayout();
}

void UrlLabel::setText(const QString& text)
{
    m_text = text;
    relayout();
}

void UrlLabel::setUrl(const QString& url)
{
    // A hint of the program's own stays; one that only repeated the old address follows.
    if (toolTip().isEmpty() || toolTip() == m_url)
        setToolTip(url);
    m_url = url;
}

void UrlLabel::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

void UrlLabel::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    relayout();
}

QSize UrlLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

void UrlLabel::relayout()
{
    if (m_autoSize)
        resize(sizeHint());
    updateGeometry();
    update();
}

void UrlLabel::paintEvent(QPaintEvent*)
{
    if (m_text.trimmed().isEmpty())
        return;
    QPainter painter(this);
    QFont underlined = font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.setPen(m_color);
    painter.drawText(QPoint(0, QFontMetrics(underlined).ascent()), m_text);
}

void UrlLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    if (!m_pressed)
        QWidget::mousePressEvent(event);
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (!rect().contains(event->position().toPoint()))
        return;
    if (!m_url.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(m_url));
    emit clicked();
}

void UrlLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(event);
}

}  // namespace brikx
