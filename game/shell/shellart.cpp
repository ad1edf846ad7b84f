/*
 * Paints the shell's pictures with QPainter at run time, so no picture file has to be found; each
 * call paints anew and returns its own pixmap, which in Qt needs the application object to exist
 * first.
 */
#include "game/shell/shellart.h"

#include <QLinearGradient>
#include <QPainter>

namespace brikx::shellart {

// Drawn here until the artwork library carries the finished pictures.
QPixmap logo()
{
    QPixmap picture(103, 85);
    picture.fill(QColor(128, 0, 0));
    QPainter p(&picture);
    const QColor colours[] = {{255, 255, 0}, {255, 0, 0}, {0, 128, 128}, {0, 0, 128}};
    const int cells[][2] = {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {4, 3}, {5, 3}, {5, 4}, {6, 4}};
    for (int i = 0; i < 8; ++i) {
        // Cells lie on an 11-pixel grid offset by (6, 4): {6, 4} starts at (72, 48).
        const QRect cell(6 + cells[i][0] * 11, 4 + cells[i][1] * 11, 11, 11);
        p.fillRect(cell, colours[i % 4]);
        p.setPen(Qt::black);
        // A one-pixel outline reaches one past the rectangle's size, so shrinking keeps it inside
        // the cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    QFont font("Times New Roman");
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 0));
    p.drawText(QRect(0, 55, 103, 28), Qt::AlignCenter, "BRIKX");
    return picture;
}

QPixmap previewBackdrop()
{
    QPixmap picture(32, 8);
    QPainter p(&picture);
    QLinearGradient ground(0, 0, 0, 8);
    ground.setColorAt(0, QColor(0, 0, 96));
    ground.setColorAt(1, QColor(0, 0, 160));
    p.fillRect(picture.rect(), ground);
    return picture;
}

}  // namespace brikx::shellart
