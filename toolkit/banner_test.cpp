#include "toolkit/banner.h"

#include "toolkit/fonts.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>

using namespace brikx;

namespace {

// A banner on a clock the test turns by hand.
struct ClockedBanner {
    ClockedBanner(int height)
    {
        banner.setFont(fonts::pixelFont("Times New Roman", 12));
        banner.setLines({"", "Programming/Music/Design:", "       A. Author", "", "Beta Testers:",
                         "      First Tester", "      Second Tester", " "});
        banner.resize(141, height);
        banner.setClock([this] { return now; });
    }
    QImage shot() { return banner.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::int64_t now = 1000;
    Banner banner;
};

bool sameRow(const QImage& a, int rowA, const QImage& b, int rowB)
{
    for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, rowA) != b.pixel(x, rowB))
            return false;
    }
    return true;
}

}  // namespace

// Every position a round can reach, wrap included, shows the round shifted up with its first
// line straight after its last: compared with a picture of the round made taller than it.
TEST(Banner, ScrollsUpOnePixelEveryTenMillisecondsWithoutGap)
{
    ClockedBanner tall(400);
    const int round = tall.banner.roundHeight();
    ASSERT_GT(round, 0);
    ASSERT_LT(round, 200);
    const QImage reference = tall.shot();  // rows 0..round-1, then the round again

    ClockedBanner view(47);
    for (int ms : {0, 10, 19, 250, (round - 3) * 10, round * 10, round * 10 + 70}) {
        SCOPED_TRACE(ms);
        view.now = 1000 + ms;
        const int expected = (ms / 10) % round;
        ASSERT_EQ(view.banner.position(), expected);
        const QImage shot = view.shot();
        for (int y = 0; y < shot.height(); ++y)
            ASSERT_TRUE(sameRow(shot, y, reference, expected + y)) << "row " << y;
    }
}

TEST(Banner, KeepsRunningWhileHiddenAndStopsOnlyWhenInactive)
{
    ClockedBanner view(47);
    view.banner.show();
    view.banner.hide();
    view.now += 1230;
    view.banner.show();
    EXPECT_EQ(view.banner.position(), 123 % view.banner.roundHeight());

    view.banner.setActive(false);
    const int stopped = view.banner.position();
    view.now += 500;
    EXPECT_EQ(view.banner.position(), stopped);
    view.banner.setActive(true);
    view.now += 20;
    EXPECT_EQ(view.banner.position(), (stopped + 2) % view.banner.roundHeight());
}

TEST(Banner, IndentedLinesKeepTheirLeadingBlanks)
{
    ClockedBanner a(47), b(47);
    a.banner.setLines({"Name"});
    b.banner.setLines({"       Name"});
    auto firstInkColumn = [](const QImage& image) {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return x;
        return -1;
    };
    EXPECT_GT(firstInkColumn(b.shot()), firstInkColumn(a.shot()) + 10);
}
