#include "toolkit/urllabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace brikx {

UrlLabel::UrlLabel(QWidget* parent) : EffectLabel(parent)
{
    setEffect(TextEffect::None);
    setTextColor(QColor(0, 0, 255));
    setCursor(Qt::PointingHandCursor);
}

void UrlLabel::setUrl(const QString& url)
{
    // A hint of the program's own stays; one that only repeated the old address follows.
    if (toolTip().isEmpty() || toolTip() == m_url)
        setToolTip(url);
    m_url = url;
}

TextLook UrlLabel::look() const
{
    TextLook look = EffectLabel::look();
    // A caption of blanks lies over a name that shows through: underlined, its blanks would
    // draw a line across that name.
    look.font.setUnderline(!text().trimmed().isEmpty());
    return look;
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

}  // namespace brikx
