#include "game/window/scaledstage.h"

#include <QChildEvent>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace brikx::engine {

ScaledStage::ScaledStage(QWidget* scene, QWidget* parent) : QWidget(parent), m_scene(scene)
{
    // Not an opaque widget to Qt, although it paints every pixel it covers: the widgets of the
    // scene below must still be asked to paint, for that is how the stage learns what changed.
    setFocusPolicy(Qt::NoFocus);
    parent->installEventFilter(this);
    watch(m_scene);
    QWidget::hide();
}

int ScaledStage::factorFor(QSize area, QSize scene)
{
    if (scene.isEmpty())
        return 1;
    return std::max(1, std::min(area.width() / scene.width(), area.height() / scene.height()));
}

QRect ScaledStage::placeFor(QSize area, QSize scene, int factor)
{
    const QSize scaled = scene * factor;
    return QRect(QPoint((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2), scaled);
}

void ScaledStage::follow()
{
    QWidget* area = parentWidget();
    const QSize scene = m_scene->size();
    const bool larger = area->width() > scene.width() || area->height() > scene.height();
    if (!larger) {
        QWidget::hide();
        m_frame = QImage();
        m_dirty = QRegion();
        return;
    }
    setGeometry(area->rect());
    raise();
    QWidget::show();
    m_dirty = QRegion(m_scene->rect());
    renew();
    update();
}

// The scene's widgets, and those added to it later (a message shown, a view made).
void ScaledStage::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

bool ScaledStage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            follow();
        return false;
    }
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
        return false;
    }
    if (event->type() != QEvent::Paint || m_renewing || !isVisible())
        return false;
    // A part of the scene is being painted (under the stage, out of sight): it may have changed.
    // The stage looks once the paint under way has ended.
    auto* widget = static_cast<QWidget*>(watched);
    const QRegion region = static_cast<QPaintEvent*>(event)->region();
    sceneChanged(widget == m_scene ? region : region.translated(widget->mapTo(m_scene, QPoint(0, 0))));
    return false;
}

void ScaledStage::sceneChanged(const QRegion& region)
{
    m_dirty += region & m_scene->rect();
    if (m_dirty.isEmpty() || m_renewPending)
        return;
    // Once for everything painted in this turn of the event loop.
    m_renewPending = true;
    QMetaObject::invokeMethod(this, [this] { renew(); }, Qt::QueuedConnection);
}

void ScaledStage::renew()
{
    m_renewPending = false;
    if (!isVisible() || m_dirty.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize scene = m_scene->size();
    if (m_frame.deviceIndependentSize().toSize() != scene || m_frame.devicePixelRatio() != ratio) {
        m_frame = QImage(scene * ratio, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(ratio);
        m_frame.fill(Qt::black);
        m_dirty = QRegion(m_scene->rect());
        update();
    }
    const QRegion dirty = m_dirty;
    m_dirty = QRegion();
    // Each part asked for is painted afresh and compared with the picture: the stage's own
    // drawing makes the scene below it paint again too, and that must not count as a change.
    const int f = factor();
    const QRect place = placeFor(size(), scene, f);
    QRegion changed;
    m_renewing = true;
    for (const QRect& r : dirty) {
        const QRect pixels(QPointF(r.topLeft() * ratio).toPoint(), QSizeF(r.size() * ratio).toSize());
        QImage part(pixels.size(), QImage::Format_RGB32);
        part.setDevicePixelRatio(ratio);
        part.fill(Qt::black);
        m_scene->render(&part, QPoint(), QRegion(r),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
        m_pixelsRenewed += static_cast<long long>(pixels.width()) * pixels.height();
        const std::size_t rowBytes = static_cast<std::size_t>(pixels.width()) * 4;
        bool same = true;
        for (int y = 0; y < pixels.height() && same; ++y)
            same = std::memcmp(part.constScanLine(y), m_frame.constScanLine(pixels.y() + y) + pixels.x() * 4,
                               rowBytes) == 0;
        if (same)
            continue;
        for (int y = 0; y < pixels.height(); ++y)
            std::memcpy(m_frame.scanLine(pixels.y() + y) + pixels.x() * 4, part.constScanLine(y), rowBytes);
        changed += QRect(place.topLeft() + r.topLeft() * f, r.size() * f);
    }
    m_renewing = false;
    if (changed.isEmpty())
        return;
    ++m_renewals;
    update(changed);
}

void ScaledStage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const int f = factor();
    const QRect place = placeFor(size(), m_scene->size(), f);
    const QRegion outside = event->region() - place;
    for (const QRect& r : outside)
        painter.fillRect(r, Qt::black);
    // No smoothing: every pixel of the scene becomes a square of whole pixels. Only the scene's
    // pixels under the region asked for are scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal ratio = m_frame.devicePixelRatio();
    for (const QRect& r : event->region() & place) {
        const QPoint from = r.topLeft() - place.topLeft();
        const QPoint to = r.bottomRight() - place.topLeft();
        const QRect source(QPoint(from.x() / f, from.y() / f), QPoint(to.x() / f, to.y() / f));
        const QRectF pixels(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio);
        painter.drawImage(QRectF(place.topLeft() + source.topLeft() * f, source.size() * f), m_frame, pixels);
    }
}

}  // namespace brikx::engine
