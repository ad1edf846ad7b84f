/*
 * Checks that the well repaints no more than a change calls for. An event filter gathers the
 * regions of the paint events while the test changes one thing at a time. Updates become paint
 * events only when the event loop runs, so each step pumps events before it compares.
 */
#include "game/window/playfieldview.h"
#include "game/rules/playfield.h"
#include "toolkit/testsupport.h"

#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>

#include <gtest/gtest.h>

using namespace brikx::engine;

namespace {

// Records the areas the well repaints.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        // Returning false passes the event on, so the view still paints itself.
        return false;
    }
};

QRect cellRect(int x, int y)
{
    return QRect(PlayfieldView::cellPixel(x, y), QSize(11, 11));
}

}  // namespace

TEST(PlayfieldView, RepaintsOnlyWhatChanged)
{
    QWidget window;
    window.resize(200, 300);
    auto* view = new PlayfieldView(&window);
    QImage square(11, 11, QImage::Format_RGB32);
    square.fill(Qt::blue);
    view->setSquare(square);
    // Two columns by three rows of 11-pixel cells.
    QPixmap piece(22, 33);
    piece.fill(Qt::green);
    view->setPiecePicture(piece);
    view->placePiece(5, 1);
    Playfield field;
    field.setCell(2, 20, true);
    view->showCells(field, 1, 1, 10, 20);
    window.show();
    PaintRecorder recorder;
    view->installEventFilter(&recorder);
    brikx::test::pumpEvents(50);
    // The first showing paints the whole well, so what was recorded up to here is dropped.
    recorder.painted = {};
    recorder.paints = 0;

    // Nothing changed: nothing is painted.
    view->placePiece(5, 1);
    view->showCells(field, 1, 1, 10, 20);
    brikx::test::pumpEvents(50);
    EXPECT_EQ(recorder.paints, 0);

    // The piece falls one row: only where it was and where it is now.
    view->placePiece(5, 2);
    brikx::test::pumpEvents(50);
    EXPECT_GT(recorder.paints, 0);
    // The 33-pixel-high picture in rows 1 and 2 covers 33 + 11 = 44 pixels in all.
    EXPECT_TRUE(QRegion(QRect(PlayfieldView::cellPixel(5, 1), QSize(22, 44))).contains(recorder.painted.boundingRect()))
        << recorder.painted.boundingRect().x() << "," << recorder.painted.boundingRect().y() << " "
        << recorder.painted.boundingRect().width() << "x" << recorder.painted.boundingRect().height();

    // One block lands: only its cell.
    recorder.painted = {};
    field.setCell(9, 20, true);
    view->showCells(field, 1, 1, 10, 20);
    brikx::test::pumpEvents(50);
    EXPECT_EQ(recorder.painted, QRegion(cellRect(9, 20)));
    EXPECT_TRUE(view->cellShown(9, 20));

    // Row 0 never shows a block.
    field.setCell(3, 0, true);
    // The top row of 0 is clipped to 1, so the block set in row 0 is not even read.
    view->showCells(field, 1, 0, 10, 20);
    EXPECT_FALSE(view->cellShown(3, 0));
}
