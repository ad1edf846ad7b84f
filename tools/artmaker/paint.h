// Drawing helpers the pictures share: the bevelled cell, words spelt in cells, the mottled
// ground, and the reduction of a finished picture to 256 colours.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

namespace brikx::art {

// A cell with a raised bevel: the face in BASE, the top and left edges lighter, the bottom and
// right edges darker, DEPTH pixels wide.
void drawBevelCell(QPainter& painter, const QRect& cell, const QColor& base, int depth);

// Fills R with a gradient of BASE from lighter(LIGHT) at FROM to darker(DARK) at TO (Qt's
// percentages: 150 is half as bright again).
void fillShaded(QPainter& painter, const QRect& r, const QColor& base, QPoint from, QPoint to, int light, int dark);

// WORD (capitals of the block alphabet: B, I, K, R and X) spelt in bevelled cells of CELL
// pixels, each letter five cells high and three to five wide with one cell between letters,
// its top-left at ORIGIN; other characters are skipped. COLOURS gives one colour a letter, reused in turn. Returns
// the rectangle covered.
QRect drawBlockWord(QPainter& painter, QPoint origin, const QString& word, int cell,
                    const QList<QColor>& colours, int bevel);
// The width and height drawBlockWord covers.
QSize blockWordSize(const QString& word, int cell);

// A mottled ground of W x H pixels, blending between LOW and HIGH through smooth noise with
// several octaves; SEED makes it repeatable.
QImage mottledGround(int w, int h, const QColor& low, const QColor& high, unsigned seed);

// The picture reduced to at most 256 colours (median cut, nearest colour, no dithering), as
// an indexed picture. Pure white and pure black are always in the palette, so the wells and
// frames keep their exact colours.
QImage toIndexed256(const QImage& picture);

// Text with a one-pixel light edge above-left and a dark one below-right, as if pressed into
// the ground.
void drawEmbossedText(QPainter& painter, const QRect& box, int flags, const QString& text,
                      const QColor& face, const QColor& light, const QColor& dark);

}  // namespace brikx::art
