/*
 * Draws a picture stretched, centred or at the top left of a widget, enlarging it without
 * smoothing so that its pixels keep hard edges. Painting works out the target box, then reuses a
 * scaled copy until something it depends on changes.
 */
#include "toolkit/image.h"

#include <QImage>
#include <QPainter>

namespace brikx {

QPixmap pixelArtScaled(const QPixmap& picture, QSize size, qreal ratio)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    // Scales to device pixels: a 100 by 50 box at ratio 1.5 needs 150 by 75. Setting the ratio on
    // the result makes it cover 100 by 50 again when drawn.
    const QSize device(qRound(size.width() * ratio), qRound(size.height() * ratio));
    QPixmap scaled = picture.size() == device
                         ? picture
                         : QPixmap::fromImage(picture.toImage().scaled(device, Qt::IgnoreAspectRatio,
                                                                       Qt::FastTransformation));
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

Image::Image(QWidget* parent) : QWidget(parent) {}

void Image::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    // The size hint comes from the picture, so layouts must ask for it again.
    updateGeometry();
    update();
}

void Image::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void Image::setCenter(bool center)
{
    m_center = center;
    update();
}

QSize Image::sizeHint() const
{
    return m_picture.deviceIndependentSize().toSize();
}

QRect Image::pictureRect() const
{
    if (m_stretch)
        return rect();
    const QSize size = m_picture.deviceIndependentSize().toSize();
    if (!m_center)
        return {QPoint(0, 0), size};
    // A picture larger than the widget gets a negative offset and is cut on both sides: 140 in 100
    // starts at -20.
    return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

void Image::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    const QRect target = pictureRect();
    const qreal ratio = devicePixelRatioF();
    // Scaled again only when the box, the screen's ratio or the picture has changed.
    if (m_scaledFrom != m_picture.cacheKey() || m_scaledSize != target.size() || m_scaledRatio != ratio) {
        m_scaled = pixelArtScaled(m_picture, target.size(), ratio);
        m_scaledFrom = m_picture.cacheKey();
        m_scaledSize = target.size();
        m_scaledRatio = ratio;
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), m_scaled);
}

}  // namespace brikx
