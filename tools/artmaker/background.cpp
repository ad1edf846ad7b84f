#include "tools/artmaker/pictures.h"

#include "tools/artmaker/paint.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace brikx::art {

namespace {

// The wells lie exactly where the game draws its cells: ten columns and rows 0 to 20 of
// 11 pixels from (102, 90) for player 1 and from (429, 90) for player 2.
const QRect kWell1(102, 90, 110, 231);
const QRect kWell2(429, 90, 110, 231);
// The previews are centred in these boxes.
const QRect kNext1(136, 351, 41, 42);
const QRect kNext2(466, 351, 41, 42);
// The counter labels' tops; player 1's labels span x 227 to 273, player 2's 365 to 411.
const int kCounterTops[3] = {110, 160, 209};
const char* const kCounterCaptions[3] = {"SCORE", "LEVEL", "LINES"};

const QColor kPlate(28, 20, 64);
const QColor kPlateLight(120, 104, 200);
const QColor kPlateDark(8, 4, 24);
const QColor kCaption(255, 214, 64);

// A thin frame around a white box: one black line just outside it, then a sunken two-pixel
// bevel, so the box reads as a hole in the plate.
void drawSunkenBox(QPainter& p, const QRect& inside)
{
    p.fillRect(inside, Qt::white);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(inside.adjusted(-1, -1, 0, 0));
    const QRect outer = inside.adjusted(-3, -3, 2, 2);
    p.setPen(kPlateDark);
    p.drawLine(outer.topLeft(), outer.topRight());
    p.drawLine(outer.topLeft(), outer.bottomLeft());
    p.drawLine(outer.topLeft() + QPoint(1, 1), outer.topRight() + QPoint(-1, 1));
    p.drawLine(outer.topLeft() + QPoint(1, 1), outer.bottomLeft() + QPoint(1, -1));
    p.setPen(kPlateLight);
    p.drawLine(outer.bottomLeft(), outer.bottomRight());
    p.drawLine(outer.topRight(), outer.bottomRight());
    p.drawLine(outer.bottomLeft() + QPoint(1, -1), outer.bottomRight() + QPoint(-1, -1));
    p.drawLine(outer.topRight() + QPoint(-1, 1), outer.bottomRight() + QPoint(-1, -1));
}

// A raised plate with a drop shadow on the ground.
void drawPlate(QPainter& p, const QRect& r)
{
    p.fillRect(r.translated(3, 3), QColor(60, 8, 4, 150));
    p.fillRect(r, kPlate);
    p.setPen(kPlateLight);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(kPlateDark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void drawCaption(QPainter& p, const QRect& r, const QString& text)
{
    QFont font("Liberation Sans", 8, QFont::Bold);
    font.setPixelSize(10);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(font);
    drawEmbossedText(p, r, Qt::AlignCenter, text, kCaption, QColor(255, 250, 200), kPlateDark);
}

void drawWellSide(QPainter& p, const QRect& well, const QRect& next, int countersLeft, const QString& player,
                  int playerX)
{
    drawPlate(p, well.adjusted(-8, -8, 8, 8));
    drawSunkenBox(p, well);

    for (int i = 0; i < 3; ++i) {
        const QRect field(countersLeft, kCounterTops[i] - 3, 52, 17);
        drawPlate(p, QRect(field.left() - 5, field.top() - 17, field.width() + 10, field.height() + 22));
        drawCaption(p, QRect(field.left() - 5, field.top() - 16, field.width() + 10, 13), kCounterCaptions[i]);
        drawSunkenBox(p, field);
    }

    drawPlate(p, QRect(next.left() - 8, next.top() - 20, next.width() + 16, next.height() + 28));
    drawCaption(p, QRect(next.left() - 8, next.top() - 18, next.width() + 16, 14), "NEXT");
    drawSunkenBox(p, next);

    // The player's name, upright along the outer edge, read from bottom to top.
    p.save();
    p.translate(playerX, well.center().y());
    p.rotate(-90);
    QFont font("Liberation Serif", 20, QFont::Bold);
    font.setPixelSize(34);
    font.setItalic(true);
    p.setFont(font);
    const QRect box(-130, -22, 260, 44);
    p.setPen(QColor(70, 6, 0, 170));
    p.drawText(box.translated(3, 3), Qt::AlignCenter, player);
    drawEmbossedText(p, box, Qt::AlignCenter, player, QColor(255, 236, 120), QColor(255, 255, 220),
                     QColor(110, 20, 0));
    p.restore();
}

}  // namespace

QImage gameSquare()
{
    // Diagonal shading: (18, 3, 74) in the top-left corner to (182, 185, 242) in the
    // bottom-right one, evenly along x + y.
    QImage square(11, 11, QImage::Format_RGB32);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x) {
            const double t = (x + y) / 20.0;
            square.setPixel(x, y, qRgb(static_cast<int>(std::lround(18 + t * (182 - 18))),
                                       static_cast<int>(std::lround(3 + t * (185 - 3))),
                                       static_cast<int>(std::lround(74 + t * (242 - 74)))));
        }
    }
    return square;
}

QImage gameBackground()
{
    QImage picture = mottledGround(640, 480, QColor(158, 18, 8), QColor(250, 196, 40), 1997);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    drawWellSide(p, kWell1, kNext1, 224, "Player 1", 66);
    drawWellSide(p, kWell2, kNext2, 362, "Player 2", 574);

    // The product's logo between the two NEXT boxes.
    const QList<QColor> logoColours = {QColor(214, 40, 40), QColor(236, 128, 20), QColor(40, 96, 220),
                                       QColor(40, 168, 64), QColor(150, 52, 196)};
    const QSize word = blockWordSize("BRIKX", 8);
    const QPoint origin(320 - word.width() / 2, 352);
    drawPlate(p, QRect(origin - QPoint(10, 10), word + QSize(20, 20)));
    drawBlockWord(p, origin, "BRIKX", 8, logoColours, 2);

    // The maker's name in the bottom right corner.
    QFont maker("Liberation Serif", 20, QFont::Bold);
    maker.setPixelSize(26);
    maker.setItalic(true);
    p.setFont(maker);
    const QRect makerBox(480, 440, 148, 34);
    p.setPen(QColor(70, 6, 0, 170));
    p.drawText(makerBox.translated(2, 2), Qt::AlignRight | Qt::AlignVCenter, "Orvel");
    drawEmbossedText(p, makerBox, Qt::AlignRight | Qt::AlignVCenter, "Orvel", QColor(40, 16, 90),
                     QColor(255, 240, 190), QColor(20, 0, 40));
    p.end();
    return toIndexed256(picture);
}

}  // namespace brikx::art
