/*
 * Checks effect labels by their pixels and their reaction to mouse events. Each label is drawn
 * into an image without being shown; edgesOf then reduces a picture to the colours of its
 * outermost text rows, which is enough to tell one relief from another. Mouse events are built by
 * hand and delivered synchronously, so a click count or a new picture can be checked on the next
 * line. Crisp fonts matter wherever exact colours are compared, since blended pixels would add
 * colours of their own.
 */
#include "toolkit/effectlabel.h"

#include "toolkit/colors.h"
#include "toolkit/fonts.h"
#include "toolkit/rotatelabel.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <set>

using namespace brikx;

namespace {

// The colours in the topmost and the bottommost row that differ from the ground.
struct Edges {
    std::set<QRgb> top;
    std::set<QRgb> bottom;
};

Edges edgesOf(const QImage& image, QRgb ground)
{
    // -1 means that no pixel differing from the ground has been met; an image of plain ground
    // keeps it and yields two empty sets.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
    }
    Edges edges;
    if (first < 0)
        return edges;
    // Both rows are read across their full width, so a single stray colour in either one makes the
    // set differ from the expected single colour.
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, first) != ground)
            edges.top.insert(image.pixel(x, first));
        if (image.pixel(x, last) != ground)
            edges.bottom.insert(image.pixel(x, last));
    }
    return edges;
}

// A silver ground with the widget on it, grabbed as the user would see it.
QImage onSilver(QWidget& widget)
{
    QWidget ground;
    QPalette pal = ground.palette();
    pal.setColor(QPalette::Window, colors::kSilver);
    ground.setPalette(pal);
    ground.setAutoFillBackground(true);
    widget.setParent(&ground);
    widget.move(4, 4);
    // The 4 pixel offset and the 8 extra pixels leave a silver border of 4 pixels on every side,
    // so edges at the label's rim stay visible.
    ground.resize(widget.width() + 8, widget.height() + 8);
    // In this format pixel() reports full alpha, as QColor::rgb() does for an opaque colour, so
    // the two compare equal.
    QImage image = ground.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Must come before the ground is destroyed: a parent deletes its children, and the callers'
    // labels live on the stack.
    widget.setParent(nullptr);
    return image;
}

// Crisp letters, so that every pixel has one of the colours drawn.
QFont crisp(const char* face, int pixels, unsigned style = fonts::Regular)
{
    QFont font = fonts::pixelFont(face, pixels, style);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void press(QWidget& widget, QEvent::Type type, QPoint at)
{
    // On release the button that caused the event is still the left one, but the set of buttons
    // held down is already empty.
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the widget without a hit test, so a position outside it arrives too, as it
    // does during a real drag.
    QApplication::sendEvent(&widget, &event);
}

}  // namespace

// Which colour forms each edge tells the relief: light above and dark below stands out,
// the other way round sinks in.
TEST(EffectLabel, ReliefShowsInTheEdgeColours)
{
    const QRgb white = colors::kWhite.rgb(), gray = colors::kGray.rgb(), teal = colors::kTeal.rgb();
    const struct {
        const char* name;
        TextEffect effect;
        QRgb top;
        QRgb bottom;
    } cases[] = {
        {"raised", TextEffect::Raised, white, gray},
        {"sunken", TextEffect::Sunken, gray, white},
        {"shadow", TextEffect::Shadow, teal, gray},
        {"none", TextEffect::None, teal, teal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectLabel label("Back to Main Menu", nullptr);
        label.setFont(crisp("Times New Roman", 24, fonts::Bold));
        label.setTextColor(colors::kTeal);
        label.setEffect(c.effect);
        // With depth 2 a raised caption has its highlight one row above the letters and its shadow
        // two rows below, so the outer rows hold one colour each. Shadow has no upper edge, which
        // leaves the letters' teal on top.
        label.setDepth(2);
        const Edges edges = edgesOf(onSilver(label), colors::kSilver.rgb());
        EXPECT_EQ(edges.top, std::set<QRgb>{c.top});
        EXPECT_EQ(edges.bottom, std::set<QRgb>{c.bottom});
    }
}

TEST(EffectLabel, ClickNeedsPressAndReleaseOnTheLabelAndSinksMeanwhile)
{
    EffectLabel label("Start", nullptr);
    label.setFont(crisp("Times New Roman", 27));
    int clicks = 0;
    // The connection is what makes the label clickable; without it the press would be passed on
    // and nothing would sink.
    QObject::connect(&label, &EffectLabel::clicked, [&] { ++clicks; });
    const QImage up = label.grab().toImage();
    const QPoint inside(5, 5);

    press(label, QEvent::MouseButtonPress, inside);
    EXPECT_NE(label.grab().toImage(), up);
    press(label, QEvent::MouseButtonRelease, inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(label.grab().toImage(), up);

    press(label, QEvent::MouseButtonPress, inside);
    // No move event comes first, so the label has to judge by the position of the release itself.
    press(label, QEvent::MouseButtonRelease, QPoint(-20, 5));  // dragged off before letting go
    EXPECT_EQ(clicks, 1);
}

TEST(EffectLabel, TitleWithoutClickHandlerStaysRaisedWhenPressed)
{
    EffectLabel title("BRIKX   1.0", nullptr);
    title.setFont(crisp("Times New Roman", 27));
    const QImage before = title.grab().toImage();
    // Nothing is connected to clicked(), so the press goes to QWidget and the label never enters
    // its pressed state.
    press(title, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_EQ(title.grab().toImage(), before);
}

TEST(EffectLabel, AutoSizeFollowsCaptionAndAngle)
{
    EffectLabel label("Credits", nullptr);
    label.setFont(fonts::pixelFont("Times New Roman", 27));
    // Already up to date although the label was never shown: the font change measures the caption
    // at once.
    const QSize level = label.size();
    EXPECT_GT(level.width(), level.height());
    label.setAngle(90);
    // A quarter turn swaps width and height; the turned box is rounded outwards to whole pixels,
    // hence the tolerance of 1.
    EXPECT_NEAR(label.width(), level.height(), 1);
    EXPECT_NEAR(label.height(), level.width(), 1);
    label.setAutoSize(false);
    label.resize(244, 229);
    label.setText("a longer caption than before");
    EXPECT_EQ(label.size(), QSize(244, 229));
}

TEST(RotateLabel, LeadingBlanksWidenTheLabelAndCaptionIsEmbossed)
{
    RotateLabel label;
    label.setFont(crisp("MS Sans Serif", 13, fonts::Bold));
    label.setText("GAME OVER!");
    const int bare = label.width();
    label.setText("   GAME OVER!");
    EXPECT_GT(label.width(), bare);
    const Edges edges = edgesOf(onSilver(label), colors::kSilver.rgb());
    EXPECT_EQ(edges.top, std::set<QRgb>{colors::kWhite.rgb()});
    EXPECT_EQ(edges.bottom, std::set<QRgb>{colors::kGray.rgb()});

    label.setText("");
    // An empty caption must leave the ground untouched, not even a stray edge.
    EXPECT_EQ(edgesOf(onSilver(label), colors::kSilver.rgb()).top, std::set<QRgb>{});
}

TEST(RotateLabel, ClicksGoToWhatLiesBeneath)
{
    QWidget well;
    well.resize(100, 100);
    auto* message = new RotateLabel(&well);
    message->setText("GAME OVER!");
    message->move(10, 10);
    // The point is 5 pixels right of and below the message's corner at (10, 10); childAt skips
    // children that let the mouse through, so null means the well itself is hit.
    EXPECT_EQ(well.childAt(15, 15), nullptr) << "the well takes a click on the message";
}
