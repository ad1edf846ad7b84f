// The pictures read back: the sizes the windows rely on, the wells and boxes where the game
// draws, and block pictures whose filled pixels are exactly the cells of the game's shapes.
#include "assets/artwork.h"
#include "game/rules/pieces.h"
#include "platform/exception.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using brikx::artwork::image;

QString artDir()
{
    const char* dir = std::getenv("BRIKX_ART_DIR");
    return dir ? QString::fromLocal8Bit(dir) : QString();
}

QString blockFile(int set, char letter, int rotation)
{
    return artDir() + QString("/blocs/%1%2%3.bmp").arg(set).arg(QChar(letter)).arg(rotation);
}

bool isWhite(const QImage& picture, int x, int y)
{
    return (picture.pixel(x, y) & 0xffffff) == 0xffffff;
}

// Top-left pixel of a player's cell (x, y) on the game window.
QPoint cellPixel(int player, int x, int y)
{
    return QPoint(11 * (x - 1) + (player == 1 ? 102 : 429), 11 * y + 90);
}

TEST(Artwork, EveryPictureHasTheSizeItsWindowExpects)
{
    struct Case {
        std::string_view name;
        int width;
        int height;
    };
    const Case cases[] = {
        {"game/background", 640, 480},  {"game/square", 11, 11},
        {"menu/logo", 103, 85},         {"installer/Image1", 382, 54},
        {"installer/glyph", 15, 9},     {"installer/glyphHot", 15, 9},
        {"installer/yes", 25, 36},      {"installer/yesDisabled", 25, 36},
        {"installer/no", 25, 36},       {"installer/noDisabled", 25, 36},
        {"installer/Pi", 25, 24},
    };
    for (const Case& c : cases) {
        const QImage picture = image(c.name);
        EXPECT_EQ(picture.size(), QSize(c.width, c.height)) << c.name;
    }
    // The backdrop is stretched by its window: small is what matters.
    const QImage backdrop = image("options/backdrop");
    EXPECT_FALSE(backdrop.isNull());
    EXPECT_LE(backdrop.width(), 218);
    EXPECT_LE(backdrop.height(), 56);
}

// The installer's tag line "a falling-block game by Orvel" is drawn whole: it once ended in a
// box too narrow for it, cut after "Orv" at column 368; now its last letter ends clear of the
// picture's right edge.
TEST(Artwork, TheInstallerLogosTagLineIsNotCut)
{
    const QImage logo = image("installer/Image1");
    int last = -1;
    for (int y = 38; y < 52; ++y)
        for (int x = 0; x < logo.width(); ++x) {
            const QColor c = logo.pixelColor(x, y);
            if (c.red() < 90 && c.green() > 100 && c.blue() > 100)
                last = std::max(last, x);
        }
    EXPECT_GT(last, 368) << "the whole of \"Orvel\"";
    EXPECT_LT(last, logo.width() - 2) << "clear of the edge";
}

TEST(Artwork, EveryListedNameLoadsAndAnUnknownOneIsRefused)
{
    for (std::string_view name : brikx::artwork::names())
        EXPECT_FALSE(image(name).isNull()) << name;
    EXPECT_THROW(image("game/nothing"), brikx::Exception);
    EXPECT_THROW(image(""), brikx::Exception);
}

TEST(Artwork, BackgroundHas256ColoursAndWhiteWellsUnderThePlayfields)
{
    const QImage background = image("game/background");
    EXPECT_EQ(background.format(), QImage::Format_Indexed8);
    EXPECT_LE(background.colorCount(), 256);
    for (int player : {1, 2}) {
        const QRect well(cellPixel(player, 1, 0), QSize(110, 231));
        for (int y = well.top(); y <= well.bottom(); ++y)
            for (int x = well.left(); x <= well.right(); ++x)
                ASSERT_TRUE(isWhite(background, x, y)) << "player " << player << " at " << x << "," << y;
        // A frame right outside the well on every side.
        for (const QPoint& p : {well.topLeft() - QPoint(1, 1), well.bottomRight() + QPoint(1, 1),
                                QPoint(well.center().x(), well.top() - 1), QPoint(well.right() + 1, well.center().y())})
            EXPECT_FALSE(isWhite(background, p.x(), p.y())) << "player " << player;
    }
    // The boxes the counters and previews sit in are white under their labels.
    const QRect boxes[] = {{228, 110, 45, 11}, {227, 160, 46, 11}, {227, 209, 46, 11}, {367, 110, 44, 9},
                           {366, 160, 45, 11}, {365, 209, 44, 11}, {136, 351, 41, 42}, {466, 351, 41, 42}};
    for (const QRect& box : boxes)
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ASSERT_TRUE(isWhite(background, x, y)) << x << "," << y;
}

TEST(Artwork, SquareShadesFromDarkVioletToPaleLavender)
{
    const QImage square = image("game/square");
    EXPECT_EQ(square.pixel(0, 0) & 0xffffff, qRgb(18, 3, 74) & 0xffffff);
    EXPECT_EQ(square.pixel(10, 10) & 0xffffff, qRgb(182, 185, 242) & 0xffffff);
    // Along a diagonal line the shade is the same; down the other it brightens.
    EXPECT_EQ(square.pixel(10, 0), square.pixel(0, 10));
    EXPECT_LT(qRed(square.pixel(3, 3)), qRed(square.pixel(6, 6)));
}

TEST(BlockSets, EveryPictureCoversExactlyItsShapesCells)
{
    for (int set = 0; set < 4; ++set) {
        for (int i = 0; i < brikx::engine::kLetterCount; ++i) {
            const char letter = brikx::engine::letterFromIndex(i);
            for (int rotation = 1; rotation <= 4; ++rotation) {
                const QString file = blockFile(set, letter, rotation);
                const QImage picture(file);
                ASSERT_FALSE(picture.isNull()) << file.toStdString();
                const brikx::engine::Shape shape = *brikx::engine::PieceShapes(letter, rotation);
                std::set<std::pair<int, int>> cells;
                int cols = 0, rows = 0;
                for (const auto& o : shape) {
                    cells.insert({o.dx, o.dy});
                    cols = std::max(cols, o.dx + 1);
                    rows = std::max(rows, o.dy + 1);
                }
                ASSERT_EQ(picture.size(), QSize(11 * cols, 11 * rows)) << file.toStdString();
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x)
                        ASSERT_EQ(!isWhite(picture, x, y), cells.count({x / 11, y / 11}) == 1)
                            << file.toStdString() << " pixel " << x << "," << y;
            }
        }
    }
}

TEST(BlockSets, RotationOnePicturesHaveTheSizesThePreviewExpects)
{
    const struct {
        char letter;
        QSize size;
    } cases[] = {{'a', {22, 33}}, {'b', {22, 33}}, {'c', {22, 22}}, {'d', {11, 44}},
                 {'e', {22, 33}}, {'f', {22, 33}}, {'g', {22, 33}}};
    for (int set = 0; set < 4; ++set)
        for (const auto& c : cases)
            EXPECT_EQ(QImage(blockFile(set, c.letter, 1)).size(), c.size) << set << c.letter;
}

TEST(BlockSets, EachSetHasALookOfItsOwn)
{
    for (char letter : {'a', 'c', 'd', 'g'}) {
        for (int one = 0; one < 4; ++one)
            for (int other = one + 1; other < 4; ++other)
                EXPECT_NE(QImage(blockFile(one, letter, 1)), QImage(blockFile(other, letter, 1)))
                    << letter << " sets " << one << " and " << other;
    }
}

// The game window as a player sees it: landed blocks, a falling piece of each block set at
// its cell, and previews. Saved for a look; the test checks the pieces land on their cells.
TEST(Screenshots, BackgroundWithAPieceOfEverySetAndTheLogo)
{
    QImage screen = image("game/background").convertToFormat(QImage::Format_RGB32);
    const QImage square = image("game/square");
    QPainter p(&screen);
    for (int x = 1; x <= 10; ++x)
        for (int y : {18, 19, 20})
            if ((x + y) % 7 != 0) {
                p.drawImage(cellPixel(1, x, y), square);
                p.drawImage(cellPixel(2, x, y), square);
            }
    const struct {
        int player;
        int set;
        char letter;
        int rotation;
        int x;
        int y;
    } pieces[] = {{1, 0, 'e', 2, 2, 4}, {1, 1, 'a', 1, 7, 12}, {2, 2, 'd', 2, 2, 6}, {2, 3, 'g', 1, 6, 13}};
    for (const auto& piece : pieces) {
        const QImage picture(blockFile(piece.set, piece.letter, piece.rotation));
        p.drawImage(cellPixel(piece.player, piece.x, piece.y), picture);
    }
    for (const auto& [box, set, letter] : {std::tuple{QRect(136, 351, 41, 42), 0, 'b'},
                                           std::tuple{QRect(466, 351, 41, 42), 3, 'c'}}) {
        const QImage preview(blockFile(set, letter, 1));
        p.drawImage(box.center() - QPoint(preview.width() / 2, preview.height() / 2) + QPoint(1, 1), preview);
    }
    p.end();
    // Each piece's first block shows in its cell, not white.
    for (const auto& piece : pieces) {
        const auto shape = *brikx::engine::PieceShapes(piece.letter, piece.rotation);
        const QPoint at = cellPixel(piece.player, piece.x + shape[0].dx, piece.y + shape[0].dy) + QPoint(5, 5);
        EXPECT_FALSE(isWhite(screen, at.x(), at.y())) << piece.letter;
    }
    ASSERT_TRUE(QDir().mkpath(artDir() + "/screenshots"));
    EXPECT_TRUE(screen.save(artDir() + "/screenshots/game_background.png"));
    EXPECT_TRUE(image("menu/logo").scaled(309, 255).save(artDir() + "/screenshots/menu_logo_x3.png"));
    EXPECT_TRUE(image("menu/logo").save(artDir() + "/screenshots/menu_logo.png"));
}

// The Options window's block preview for each set: the backdrop stretched over its frame and
// the seven rotation-1 pictures at their places, one strip a set.
TEST(Screenshots, OptionsPreviewOfEverySet)
{
    const QRect frame(179, 136, 218, 56);
    const int lefts[7] = {188, 219, 251, 283, 307, 339, 371};
    QImage sheet(frame.width(), frame.height() * 4, QImage::Format_RGB32);
    QPainter p(&sheet);
    for (int set = 0; set < 4; ++set) {
        const QPoint origin(0, set * frame.height());
        p.drawImage(QRect(origin, frame.size()), image("options/backdrop"));
        for (int i = 0; i < brikx::engine::kLetterCount; ++i) {
            const QImage piece(blockFile(set, brikx::engine::letterFromIndex(i), 1));
            const QPoint at = origin + QPoint(lefts[i], 142) - frame.topLeft();
            p.drawImage(at, piece);
            // Every piece lies inside the frame, so none is cut off by the window.
            EXPECT_TRUE(frame.contains(QRect(QPoint(lefts[i], 142), piece.size()))) << set << i;
        }
    }
    p.end();
    ASSERT_TRUE(QDir().mkpath(artDir() + "/screenshots"));
    EXPECT_TRUE(sheet.scaled(sheet.size() * 2).save(artDir() + "/screenshots/options_preview_x2.png"));
}

}  // namespace
