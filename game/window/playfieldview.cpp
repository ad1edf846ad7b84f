/*
 * Holds what the well shows as a bitset of landed cells, a piece picture with its cell, and a
 * shadow row, and paints from that state alone. The setters change the state and ask Qt to repaint
 * the affected rectangles, which paintEvent later composes. Those rectangles are worked out from
 * the current members, so a move needs one update before the change, for the old place, and one
 * after it, for the new.
 */
#include "game/window/playfieldview.h"

#include "game/rules/playfield.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace brikx::engine {

PlayfieldView::PlayfieldView(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted by paintEvent: nothing below needs to be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kWidth, kHeight);
}

void PlayfieldView::setSquare(const QImage& square)
{
    m_square = QPixmap::fromImage(square);
    update();
}

QRect PlayfieldView::pieceRect() const
{
    if (m_piece.isNull())
        return {};
    return QRect(cellPixel(m_pieceCell.x(), m_pieceCell.y()), m_piece.size());
}

QRect PlayfieldView::shadowRect() const
{
    // With the piece in row 5, a shadow row of 17 gives a rectangle and a shadow row of 5 gives
    // none.
    if (m_shadowRow <= m_pieceCell.y() || !pieceShown())
        return {};
    return QRect(cellPixel(m_pieceCell.x(), m_shadowRow), m_piece.size());
}

void PlayfieldView::showShadow(int row)
{
    if (row == m_shadowRow)
        return;
    update(shadowRect());
    m_shadowRow = row;
    update(shadowRect());
}

void PlayfieldView::clear()
{
    // The picture and its cell are kept, so placePiece can bring the piece back, even on the same
    // cell, because m_pieceShown is false.
    m_shown.reset();
    m_pieceShown = false;
    m_shadowRow = -1;
    update();
}

void PlayfieldView::setPiecePicture(const QPixmap& picture)
{
    if (m_pieceShown)
        update(pieceRect());
    update(shadowRect());
    m_piece = picture;
    m_pieceShown = true;
    update(pieceRect());
    update(shadowRect());
}

void PlayfieldView::placePiece(int x, int y)
{
    if (m_pieceShown && m_pieceCell == QPoint(x, y))
        return;
    if (m_pieceShown)
        update(pieceRect());
    // The shadow takes its column from the piece, so it moves whenever the piece changes column.
    update(shadowRect());
    m_pieceCell = {x, y};
    m_pieceShown = true;
    update(pieceRect());
    update(shadowRect());
}

void PlayfieldView::showCells(const Playfield& field, int left, int top, int right, int bottom)
{
    left = std::max(left, 1);
    right = std::min(right, 10);
    top = std::max(top, 1);
    bottom = std::min(bottom, 20);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const bool occupied = field.occupied(x, y);
            // After clear() every bit is 0, so the next call repaints just the occupied cells.
            if (m_shown[bit(x, y)] == occupied)
                continue;
            m_shown[bit(x, y)] = occupied;
            update(QRect(cellPixel(x, y), QSize(kCell, kCell)));
        }
    }
}

bool PlayfieldView::cellShown(int x, int y) const
{
    if (x < 1 || x > 10 || y < 1 || y > 20)
        return false;
    return m_shown[bit(x, y)];
}

void PlayfieldView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, Qt::white);
    if (const QRect shadow = shadowRect(); shadow.intersects(area)) {
        // Faint, in the block set's own colours: the picture's white stays white.
        painter.setOpacity(0.3);
        painter.drawPixmap(shadow.topLeft(), m_piece);
        painter.setOpacity(1.0);
    }
    if (pieceShown() && pieceRect().intersects(area))
        painter.drawPixmap(pieceRect().topLeft(), m_piece);
    // Landed blocks go over the piece's picture, whose empty corners are opaque.
    const int firstRow = std::max(1, area.top() / kCell);
    const int lastRow = std::min(20, area.bottom() / kCell);
    // Columns count from 1 and pixels from 0, hence the + 1: pixel 25 gives 25 / 11 + 1 = 3. Rows
    // need no shift, as row 0 has its own strip at the top. The clamps keep bit() within 0 to 199.
    const int firstColumn = std::max(1, area.left() / kCell + 1);
    const int lastColumn = std::min(10, area.right() / kCell + 1);
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = firstColumn; x <= lastColumn; ++x)
            if (m_shown[bit(x, y)])
                painter.drawPixmap(cellPixel(x, y), m_square);
}

}  // namespace brikx::engine
