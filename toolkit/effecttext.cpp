#include "toolkit/effecttext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace brikx {

namespace {

// The edge drawn above and left of the text, and the one below and right of it.
struct Edges {
    int lead = 0;   // light edge (raised) or shadow (sunken), up and left
    int trail = 0;  // shadow (raised, shadow) or light edge (sunken), down and right
};

Edges edgesOf(const TextLook& look)
{
    const int depth = std::max(look.depth, 0);
    switch (look.effect) {
    case TextEffect::None:
        return {};
    case TextEffect::Raised:
    case TextEffect::Sunken:
        return {1, depth};
    case TextEffect::Shadow:
        return {0, depth};
    }
    return {};
}

}  // namespace

QSize effectTextSize(const QString& text, const TextLook& look)
{
    const QFontMetrics metrics(look.font);
    const Edges e = edgesOf(look);
    return {metrics.horizontalAdvance(text) + e.lead + e.trail, metrics.height() + e.lead + e.trail};
}

QSize turnedEffectTextSize(const QString& text, const TextLook& look)
{
    const QSize level = effectTextSize(text, look);
    if (look.angle % 360 == 0)
        return level;
    QTransform turn;
    turn.rotate(-look.angle);
    return turn.mapRect(QRectF(QPointF(0, 0), QSizeF(level))).toAlignedRect().size();
}

void paintEffectText(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text,
                     const TextLook& look)
{
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(look.font);
    const QSize box = effectTextSize(text, look);
    const Edges e = edgesOf(look);

    painter.save();
    painter.setFont(look.font);
    const bool level = look.angle % 360 == 0;
    QPoint topLeft;
    if (level) {
        int x = rect.left();
        if (alignment & Qt::AlignRight)
            x = rect.right() + 1 - box.width();
        else if (alignment & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - box.width()) / 2;
        int y = rect.top();
        if (alignment & Qt::AlignBottom)
            y = rect.bottom() + 1 - box.height();
        else if (alignment & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - box.height()) / 2;
        topLeft = {x, y};
    } else {
        painter.setRenderHint(QPainter::TextAntialiasing);
        topLeft = {-box.width() / 2, -box.height() / 2};
    }
    // Where the text itself goes: inside the light edge, clear of the shadow.
    const QPoint origin = topLeft + QPoint(e.lead, e.lead + metrics.ascent());
    const QTransform base = painter.transform();
    const QPointF centre = QRectF(rect).center();
    // The light falls from the upper left of the window whatever the angle: the edges shift
    // on the window, only the letters turn.
    auto draw = [&](const QColor& color, int dx, int dy) {
        painter.setPen(color);
        if (level) {
            painter.drawText(origin + QPoint(dx, dy), text);
            return;
        }
        painter.setTransform(base);
        painter.translate(centre + QPointF(dx, dy));
        painter.rotate(-look.angle);
        painter.drawText(origin, text);
    };
    switch (look.effect) {
    case TextEffect::None:
        break;
    case TextEffect::Raised:
        draw(look.highlight, -1, -1);
        draw(look.shadow, look.depth, look.depth);
        break;
    case TextEffect::Sunken:
        draw(look.shadow, -1, -1);
        draw(look.highlight, look.depth, look.depth);
        break;
    case TextEffect::Shadow:
        draw(look.shadow, look.depth, look.depth);
        break;
    }
    draw(look.color, 0, 0);
    painter.restore();
}

}  // namespace brikx
