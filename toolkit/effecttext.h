// Text with a relief, shared by the effect label and the rotate label: the text in its colour
// with a light edge and a shadow that make it stand out of the window (raised) or sink into it
// (sunken), or with a shadow only, optionally turned about its centre.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace brikx {

enum class TextEffect { None, Raised, Sunken, Shadow };

struct TextLook {
    QFont font;
    QColor color{0, 0, 0};
    TextEffect effect = TextEffect::Raised;
    QColor highlight{255, 255, 255};
    QColor shadow{128, 128, 128};
    int depth = 1;  // how far the shadow falls to the lower right, in pixels
    int angle = 0;  // degrees, counter-clockwise
};

// The size of the box that TEXT with LOOK covers when drawn level (angle 0): the text's
// advance and line height, plus the light edge and the shadow.
QSize effectTextSize(const QString& text, const TextLook& look);

// The size of that box turned by LOOK's angle (the box an auto-sized label needs).
QSize turnedEffectTextSize(const QString& text, const TextLook& look);

// Paints TEXT with LOOK in RECT. Level text is placed by ALIGNMENT; turned text is centred in
// RECT and turned about RECT's centre. Blanks are kept, leading ones too.
void paintEffectText(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text,
                     const TextLook& look);

}  // namespace brikx
