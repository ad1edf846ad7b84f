/*
 * Checks which pictures and colours the button paints in its normal, hot and disabled states, and
 * that a disabled one does not click. Solid colour glyphs stand out in a grabbed image, so looking
 * for a colour tells which picture was used. Hovering is simulated with enter and leave events,
 * without a real pointer.
 */
#include "toolkit/explorerbutton.h"

#include "toolkit/colors.h"
#include "toolkit/fonts.h"
#include "toolkit/testsupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <set>

using namespace brikx;
using brikx::test::coloursOf;

namespace {

QPixmap filled(QSize size, const QColor& color)
{
    QPixmap pixmap(size);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(color);
    return pixmap;
}

void hover(QWidget& widget, bool over)
{
    if (over) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

}  // namespace

TEST(ExplorerButton, TextButtonTurnsHotUnderThePointer)
{
    ExplorerButton button;
    QFont font = fonts::pixelFont("Times New Roman", 19, fonts::Bold);
    // Without smoothing the letters contain the exact text colour, which the lookups below rely
    // on.
    font.setStyleStrategy(QFont::NoAntialias);
    button.setFont(font);
    button.setText("Choose directory");
    button.setGlyph(filled({15, 9}, colors::kYellow));
    button.setHotGlyph(filled({15, 9}, colors::kRed));
    button.setTextColor(colors::kNavy);
    button.setHotTextColor(colors::kBlue);
    button.resize(165, 20);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);

    // The third row repeats the first after a hover, so it catches a hot glyph that stays behind
    // when the pointer leaves.
    const struct {
        bool over;
        QColor glyph;
        QColor text;
        QColor notShown;
    } cases[] = {
        {false, colors::kYellow, colors::kNavy, colors::kBlue},
        {true, colors::kRed, colors::kBlue, colors::kNavy},
        {false, colors::kYellow, colors::kNavy, colors::kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.over ? "pointer over" : "pointer away");
        hover(button, c.over);
        EXPECT_EQ(button.isHot(), c.over);
        const std::set<QRgb> colours = coloursOf(button.grab().toImage());
        // The mask drops the alpha byte that rgb() sets, leaving red, green and blue for the
        // lookup.
        EXPECT_TRUE(colours.count(c.glyph.rgb() & 0xffffff));
        EXPECT_TRUE(colours.count(c.text.rgb() & 0xffffff));
        EXPECT_FALSE(colours.count(c.notShown.rgb() & 0xffffff));
    }
}

TEST(ExplorerButton, IconButtonShowsItsDisabledPictureAndItsHint)
{
    ExplorerButton yes;
    yes.setGlyph(filled({25, 36}, colors::kLime));
    yes.setDisabledGlyph(filled({25, 36}, colors::kGray));
    yes.setToolTip("Yeah, sure, go ahead!");
    yes.resize(33, 40);
    int clicks = 0;
    QObject::connect(&yes, &ExplorerButton::clicked, [&] { ++clicks; });

    const QImage enabled = yes.grab().toImage();
    // The glyph starts at ((33 - 25) / 2, (40 - 36) / 2) = (4, 2) and covers x 4 to 28 and y 2 to
    // 37, so this pixel is near its middle.
    EXPECT_EQ(enabled.pixel(16, 20) & 0xffffff, colors::kLime.rgb() & 0xffffff);  // centred
    yes.click();
    EXPECT_EQ(clicks, 1);

    yes.setEnabled(false);
    EXPECT_EQ(yes.grab().toImage().pixel(16, 20) & 0xffffff, colors::kGray.rgb() & 0xffffff);
    // click() does nothing on a disabled button, so the count stays at 1.
    yes.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(yes.toolTip(), "Yeah, sure, go ahead!");
}
