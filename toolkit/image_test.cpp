// The image component at whatever scale factor the process runs with (the suite runs once at 1
// and once at 2): a picture's pixels become whole blocks of device pixels, never blends.
#include "toolkit/image.h"

#include "toolkit/testsupport.h"

#include "platform/exception.h"
#include "platform/testprefix.h"
#include "toolkit/picture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

using namespace brikx;
using brikx::test::blendedColours;
using brikx::test::coloursOf;

namespace {

// This colour is in none of the test pictures, so a device pixel showing it can only be background
// that the picture left uncovered.
const QRgb kGround = qRgb(10, 20, 30);

// Four colours, each pixel's right and lower neighbours different from it: any blend of two
// neighbours is a colour the picture does not have.
QImage fourColours(QSize size)
{
    // Indexed by x % 2 + 2 * (y % 2): even rows alternate red and blue, odd rows green and yellow.
    // Pixel (3, 1) gives 1 + 2 = 3, yellow.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 0)};
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colours[x % 2 + 2 * (y % 2)]);
    return image;
}

// Paints the widget off screen and returns the result in device pixels, so at scale factor 2 a box
// 9 wide gives an image 18 wide. The fixed format makes every pixel opaque and lets its value be
// compared directly with a qRgb colour.
QImage shown(Image& image)
{
    return image.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Makes the widget fill itself with kGround before its own painting, which gives the uncovered
// part of the box a known colour in the grab.
void onGround(Image& image)
{
    QPalette palette = image.palette();
    palette.setColor(QPalette::Window, kGround);
    image.setPalette(palette);
    image.setAutoFillBackground(true);
}

}  // namespace

TEST(Image, PixelsBecomeWholeBlocksWhereverThePictureGoes)
{
    // The covered rectangle is written out by hand rather than computed. Centring 4 x 3 in 9 x 7
    // leaves 5 and 4 spare pixels, halved and rounded down to an offset of 2 and 2. The wide case
    // also sets center, which must make no difference to a stretched picture.
    struct Case {
        const char* name;
        QSize picture;
        QSize box;
        bool stretch;
        bool center;
        QRect covered;  // where the picture lands, in device-independent pixels
    } const cases[] = {
        {"own size in the corner", {4, 3}, {9, 7}, false, false, {0, 0, 4, 3}},
        {"centred", {4, 3}, {9, 7}, false, true, {2, 2, 4, 3}},
        {"stretched twice", {4, 3}, {8, 6}, true, false, {0, 0, 8, 6}},
        {"stretched three times wide", {4, 3}, {12, 3}, true, true, {0, 0, 12, 3}},
        {"cut by a small box", {6, 6}, {4, 4}, false, false, {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = fourColours(c.picture);
        Image image;
        onGround(image);
        image.resize(c.box);
        image.setStretch(c.stretch);
        image.setCenter(c.center);
        image.setPicture(QPixmap::fromImage(picture));
        const QImage shot = shown(image);
        const qreal ratio = image.devicePixelRatioF();
        // Stops the test here if the size is wrong, since the loops below would otherwise compare
        // positions that mean something else.
        ASSERT_EQ(shot.size(), c.box * ratio);

        // Each device pixel shows the picture's pixel it falls in, or the ground outside it.
        const int across = c.stretch ? c.covered.width() / c.picture.width() : 1;
        // The stretched cases use whole factors, as 12 / 4 = 3 across and 3 / 3 = 1 down; an
        // uneven one would be cut off by the integer division. Unstretched cases must take 1
        // instead: for the picture cut by its box, 4 / 6 would be 0 and then a divisor below.
        const int down = c.stretch ? c.covered.height() / c.picture.height() : 1;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Goes back from device pixel to box pixel. At ratio 2, device column 11 lies in
                // box column 5, which in the picture stretched three times wide is picture column
                // 5 / 3 = 1.
                const QPoint at(int(std::floor(x / ratio)), int(std::floor(y / ratio)));
                const QRgb expected = c.covered.contains(at)
                                          ? picture.pixel((at.x() - c.covered.x()) / across,
                                                          (at.y() - c.covered.y()) / down)
                                          : kGround;
                ASSERT_EQ(shot.pixel(x, y), expected) << "device pixel " << x << "," << y;
            }
        }
    }
}

// With 65 columns made from 64, the picture's pixels cannot all become equally wide, which is
// where a smoothing scaler would mix neighbours. The test compares colours only, so it does not
// fix which column is widened.
TEST(Image, StretchingByAnUnevenFactorBlendsNothing)
{
    // The game's background: 640 x 480 stretched to one pixel more each way.
    const QImage picture = fourColours({64, 48});
    Image image;
    image.resize(65, 49);
    image.setStretch(true);
    image.setPicture(QPixmap::fromImage(picture));
    const QImage shot = shown(image);
    EXPECT_EQ(shot.size(), QSize(65, 49) * image.devicePixelRatioF());
    EXPECT_TRUE(blendedColours(shot, picture).empty());
    EXPECT_EQ(coloursOf(shot), coloursOf(picture));
}

// Guards the scaled copy that the widget keeps between repaints: it must be made anew when the
// picture changes at the same size, and when the box changes under the same picture.
TEST(Image, ANewPictureOrBoxIsShownAtOnce)
{
    Image image;
    image.resize(4, 4);
    image.setStretch(true);
    image.setPicture(QPixmap::fromImage(fourColours({2, 2})));
    // This grab paints the widget once, so a scaled copy of the first picture already exists when
    // the next one is set.
    const QImage before = shown(image);

    // The same size as the first picture, so that only the picture's identity can reveal the
    // change.
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    image.setPicture(QPixmap::fromImage(blue));
    EXPECT_EQ(coloursOf(shown(image)), coloursOf(blue)) << "the old scaled picture is not kept";

    image.setPicture(QPixmap::fromImage(fourColours({2, 2})));
    EXPECT_EQ(shown(image), before);
    // Two picture columns over six box columns give red in 0 to 2 and blue in 3 to 5. The checks
    // below look at both sides of that border.
    image.resize(6, 2);
    const QImage wider = shown(image);
    const qreal ratio = image.devicePixelRatioF();
    ASSERT_EQ(wider.size(), QSize(6, 2) * ratio);
    EXPECT_EQ(wider.pixel(int(2 * ratio), 0), qRgb(255, 0, 0)) << "three columns a pixel now";
    EXPECT_EQ(wider.pixel(int(3 * ratio), 0), qRgb(0, 0, 255));

    image.setPicture(QPixmap());
    image.setAutoFillBackground(false);
    EXPECT_EQ(image.sizeHint(), QSize(0, 0));
}

TEST(Image, ScaledPictureCarriesItsDeviceRatio)
{
    const QPixmap picture = QPixmap::fromImage(fourColours({3, 2}));
    struct Case {
        QSize size;
        qreal ratio;
        // The size in device pixels is size times ratio, rounded to the nearest whole number: 3 x
        // 2 at 1.25 is 3.75 x 2.5, which becomes 4 x 3.
        QSize device;
    } const cases[] = {
        {{3, 2}, 1, {3, 2}}, {{3, 2}, 2, {6, 4}}, {{6, 2}, 1.5, {9, 3}}, {{3, 2}, 1.25, {4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        const QPixmap scaled = pixelArtScaled(picture, c.size, c.ratio);
        EXPECT_EQ(scaled.size(), c.device);
        EXPECT_EQ(scaled.devicePixelRatio(), c.ratio);
        EXPECT_TRUE(blendedColours(scaled.toImage(), picture.toImage()).empty());
    }
    EXPECT_TRUE(pixelArtScaled(QPixmap(), {3, 2}, 2).isNull());
    // One side of 0 is enough to make a size empty.
    EXPECT_TRUE(pixelArtScaled(picture, {0, 2}, 2).isNull());
}

// A block picture's file that is a FIFO, or larger than a picture may be, is refused at once
// with the picture's own error, before anything is read.
TEST(Picture, AFileThatIsNotAPlainFileOrIsTooLargeCannotBeOpened)
{
    test::TempPrefix prefix;
    const std::filesystem::path blocs = prefix.hostC("Brikx/blocs");
    std::filesystem::create_directories(blocs);
    ASSERT_EQ(::mkfifo((blocs / "0a1.bmp").c_str(), 0600), 0);
    // Holding a write end open means a reader would find neither data nor end of file, so a loader
    // that tried to read the FIFO would wait instead of failing.
    const int writer = ::open((blocs / "0a1.bmp").c_str(), O_RDWR | O_NONBLOCK);
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString((blocs / "0b1.bmp").string()), "BMP");
    // The file starts as a proper bitmap and is then lengthened to one byte over the limit, so its
    // size is the only reason to refuse it.
    std::filesystem::resize_file(blocs / "0b1.bmp", kMaxPictureFileSize + 1);
    for (const std::string path : {"C:\\Brikx\\blocs\\0a1.bmp", "C:\\Brikx\\blocs\\0b1.bmp"}) {
        try {
            loadPicture(path);
            ADD_FAILURE() << path << " was loaded";
        } catch (const Exception& e) {
            // The message must name the path as the caller gave it, not the host file behind it.
            EXPECT_EQ(e.message(), "Cannot open file " + path);
        }
    }
    ::close(writer);
}
