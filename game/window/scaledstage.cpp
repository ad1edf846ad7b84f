#include "game/window/scaledstage.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace brikx::engine {

ScaledStage::ScaledStage(QWidget* scene, QWidget* parent) : QWidget(parent), m_scene(scene)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    m_frames = new QTimer(this);
    m_frames->setInterval(kFrameMs);
    connect(m_frames, &QTimer::timeout, this, &ScaledStage::renew);
    parent->installEventFilter(this);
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
        m_frames->stop();
        QWidget::hide();
        return;
    }
    setGeometry(area->rect());
    raise();
    QWidget::show();
    renew();
    m_frames->start();
}

bool ScaledStage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        follow();
    return false;
}

void ScaledStage::renew()
{
    m_frame = m_scene->grab();
    update();
}

void ScaledStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // No smoothing: every pixel of the scene becomes a square of whole pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(placeFor(size(), m_scene->size(), factor()), m_frame);
}

}  // namespace brikx::engine
