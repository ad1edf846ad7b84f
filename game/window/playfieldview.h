// One player's well on the game window: the white rectangle of rows 0 to 20, columns 1 to 10,
// with the landed blocks and the falling piece's picture. The well is composed whenever any
// part of it is painted (white, then the piece's picture, then the landed blocks over it), so
// a landed block the piece's picture has moved away from is never left unpainted. Only the
// cells and picture places that changed are repainted.
//
// The well shows what it was last told: the refresh tells it which cells hold blocks and where
// the piece is. clear() blanks it (the blocks and the piece's picture are gone from the screen
// until they are shown again), as a pause does.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <bitset>

namespace brikx::engine {

class Playfield;

class PlayfieldView : public QWidget {
public:
    static constexpr int kCell = 11;
    static constexpr int kWidth = 10 * kCell;
    static constexpr int kHeight = 21 * kCell;

    explicit PlayfieldView(QWidget* parent = nullptr);

    // The landed-block picture.
    void setSquare(const QImage& square);

    // Paints the whole well white: landed blocks and the piece's picture disappear.
    void clear();

    // A new picture for the falling piece, shown at once where the piece was last placed. A
    // null image shows no piece.
    void setPiecePicture(const QPixmap& picture);
    // Puts the piece's picture with its top-left corner on cell (x, y) and shows it.
    void placePiece(int x, int y);

    // Shows the blocks of FIELD in the cells from column left to right and row top to bottom
    // (inclusive), clipped to columns 1 to 10 and rows 1 to 20: row 0 never shows a block.
    void showCells(const Playfield& field, int left, int top, int right, int bottom);

    // A faint copy of the piece's picture in origin row ROW of the piece's column, where it
    // would land; a row at or above the piece, or below 0, shows none. Drawn under the piece
    // and the landed blocks.
    void showShadow(int row);
    int shadowRow() const { return m_shadowRow; }

    bool cellShown(int x, int y) const;
    bool pieceShown() const { return m_pieceShown && !m_piece.isNull(); }

    // The top-left pixel of cell (x, y) inside the well.
    static QPoint cellPixel(int x, int y) { return {(x - 1) * kCell, y * kCell}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static int bit(int x, int y) { return (y - 1) * 10 + (x - 1); }
    QRect pieceRect() const;
    QRect shadowRect() const;

    QPixmap m_square;
    QPixmap m_piece;
    QPoint m_pieceCell{5, 0};
    bool m_pieceShown = false;
    int m_shadowRow = -1;
    std::bitset<200> m_shown;  // rows 1 to 20, columns 1 to 10
};

}  // namespace brikx::engine
