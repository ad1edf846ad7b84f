#include "tools/artmaker/blocksets.h"

#include "game/rules/pieces.h"
#include "tools/artmaker/paint.h"

#include <QPainter>

#include <array>
#include <stdexcept>

namespace brikx::art {

namespace {

using Palette = std::array<QColor, engine::kLetterCount>;

// One colour a letter, a to g, for each set; every set its own mood.
const std::array<Palette, kBlockSetCount>& palettes()
{
    static const std::array<Palette, kBlockSetCount> sets = {{
        // 0, jewels: saturated colours shaded across each cell.
        {QColor(232, 120, 24), QColor(36, 84, 214), QColor(226, 190, 28), QColor(26, 178, 206),
         QColor(150, 52, 196), QColor(44, 168, 64), QColor(210, 40, 48)},
        // 1, flat colours of the sixteen-colour screens, in black frames.
        {QColor(170, 85, 0), QColor(0, 0, 170), QColor(255, 255, 85), QColor(0, 170, 170),
         QColor(170, 0, 170), QColor(0, 170, 0), QColor(170, 0, 0)},
        // 2, bevelled stones in muted earth colours.
        {QColor(196, 112, 64), QColor(88, 104, 176), QColor(200, 176, 80), QColor(96, 168, 176),
         QColor(144, 96, 168), QColor(112, 160, 88), QColor(184, 80, 80)},
        // 3, pastel pieces outlined as one shape.
        {QColor(255, 200, 150), QColor(170, 190, 255), QColor(250, 236, 140), QColor(170, 236, 242),
         QColor(225, 180, 245), QColor(185, 232, 170), QColor(255, 170, 170)},
    }};
    return sets;
}

bool covers(const engine::Shape& shape, int col, int row)
{
    for (const engine::Offset& o : shape) {
        if (o.dx == col && o.dy == row)
            return true;
    }
    return false;
}

void drawJewelCell(QPainter& p, const QRect& r, const QColor& base)
{
    fillShaded(p, r, base, r.topLeft(), r.bottomRight(), 145, 165);
    p.setPen(base.darker(260));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // A glint in the top-left corner; never pure white, which would read as background.
    p.fillRect(QRect(r.left() + 2, r.top() + 2, 2, 2), QColor(250, 250, 244));
    p.fillRect(QRect(r.left() + 4, r.top() + 2, 1, 1), base.lighter(170));
    p.fillRect(QRect(r.left() + 2, r.top() + 4, 1, 1), base.lighter(170));
}

void drawFlatCell(QPainter& p, const QRect& r, const QColor& base)
{
    p.fillRect(r, Qt::black);
    p.fillRect(r.adjusted(1, 1, -1, -1), base);
}

void drawOutlinedCell(QPainter& p, const QRect& r, const QColor& base, const engine::Shape& shape,
                      int col, int row)
{
    p.fillRect(r, base);
    // A soft dot in the middle of the cell gives the flat pastel some grain.
    p.fillRect(QRect(r.left() + 4, r.top() + 4, 3, 3), base.darker(112));
    const QColor ink = base.darker(330);
    const QColor shine = base.lighter(108);
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    // The outline runs only where the cell borders the outside of the piece.
    if (!covers(shape, col, row - 1)) {
        p.fillRect(QRect(QPoint(l, t), QPoint(rr, t)), ink);
        p.fillRect(QRect(QPoint(l, t + 1), QPoint(rr, t + 1)), shine);
    }
    if (!covers(shape, col - 1, row)) {
        p.fillRect(QRect(QPoint(l, t), QPoint(l, b)), ink);
        p.fillRect(QRect(QPoint(l + 1, t + 1), QPoint(l + 1, b)), shine);
    }
    if (!covers(shape, col, row + 1))
        p.fillRect(QRect(QPoint(l, b), QPoint(rr, b)), ink);
    if (!covers(shape, col + 1, row))
        p.fillRect(QRect(QPoint(rr, t), QPoint(rr, b)), ink);
    // Inner corners where two outline edges meet at a notch of the shape.
    if (covers(shape, col - 1, row) && covers(shape, col, row - 1) && !covers(shape, col - 1, row - 1))
        p.fillRect(QRect(l, t, 1, 1), ink);
    if (covers(shape, col + 1, row) && covers(shape, col, row - 1) && !covers(shape, col + 1, row - 1))
        p.fillRect(QRect(rr, t, 1, 1), ink);
    if (covers(shape, col - 1, row) && covers(shape, col, row + 1) && !covers(shape, col - 1, row + 1))
        p.fillRect(QRect(l, b, 1, 1), ink);
    if (covers(shape, col + 1, row) && covers(shape, col, row + 1) && !covers(shape, col + 1, row + 1))
        p.fillRect(QRect(rr, b, 1, 1), ink);
}

}  // namespace

QImage blockPicture(int set, char letter, int rotation)
{
    const int index = engine::letterIndex(letter);
    const std::optional<engine::Shape> shape = engine::PieceShapes(letter, rotation);
    if (set < 0 || set >= kBlockSetCount || index < 0 || !shape)
        throw std::invalid_argument("no such block picture");
    int cols = 0;
    int rows = 0;
    for (const engine::Offset& o : *shape) {
        cols = std::max(cols, o.dx + 1);
        rows = std::max(rows, o.dy + 1);
    }
    QImage picture(cols * kCellPixels, rows * kCellPixels, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    const QColor base = palettes()[static_cast<std::size_t>(set)][static_cast<std::size_t>(index)];
    for (const engine::Offset& o : *shape) {
        const QRect cell(o.dx * kCellPixels, o.dy * kCellPixels, kCellPixels, kCellPixels);
        switch (set) {
        case 0: drawJewelCell(p, cell, base); break;
        case 1: drawFlatCell(p, cell, base); break;
        case 2: drawBevelCell(p, cell, base, 2); break;
        default: drawOutlinedCell(p, cell, base, *shape, o.dx, o.dy); break;
        }
    }
    return picture;
}

}  // namespace brikx::art
