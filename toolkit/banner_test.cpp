#include "toolkit/banner.h"

#include "platform/sysinfo.h"
#include "toolkit/fonts.h"
#include "toolkit/testsupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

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
        banner.setClock([this] { return now.load(); });
    }
    QImage shot() { return banner.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Read by the banner's drawing thread too.
    std::atomic<std::int64_t> now = 1000;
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

// The first row of SHOT that differs from the round in REFERENCE shifted up by AT, or -1.
int firstWrongRow(const QImage& shot, const QImage& reference, int at)
{
    for (int y = 0; y < shot.height(); ++y)
        if (!sameRow(shot, y, reference, at + y))
            return y;
    return -1;
}

bool threadNamed(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name)
            return true;
    }
    return false;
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

// On an X display the steps go straight to the window from the banner's own thread: what the
// display shows is the round where the clock has carried it, also after the window was
// exposed and painted over; the thread ends with the banner's hiding. The clock runs as time
// does (frames are drawn ahead for the moment they appear), from a start the test sets.
TEST(Banner, OnAnXDisplayItsThreadPutsTheClocksPositionOnScreen)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display";
    ClockedBanner tall(400);
    const QImage reference = tall.shot();
    const int round = tall.banner.roundHeight();

    ClockedBanner view(47);
    std::atomic<std::int64_t> start = 0;
    view.banner.setClock([&] { return sysinfo::monotonicMs() - start.load(); });
    view.banner.show();
    ASSERT_TRUE(test::spinUntil([&] { return view.banner.windowHandle()->isExposed(); }));
    // The toolkit paints first; a later step hands over to the thread.
    ASSERT_TRUE(test::spinUntil([&] { return threadNamed("banner"); }));
    // Whether the window shows the round at the clock's position while the screen is read (a
    // frame is drawn for the moment it appears; the clock moves on meanwhile).
    const auto showsTheClock = [&] {
        const int before = view.banner.position();
        const QImage shot =
            view.banner.screen()->grabWindow(view.banner.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const int after = view.banner.position();
        const int span = (after - before + round) % round;
        for (int ahead = -1; ahead <= span + 1; ++ahead)
            if (firstWrongRow(shot, reference, (before + ahead + round) % round) < 0)
                return true;
        return false;
    };
    // Looks again for up to two seconds: the frames come from another thread.
    const auto soonShowsTheClock = [&] {
        for (const std::int64_t end = sysinfo::monotonicMs() + 2000; sysinfo::monotonicMs() < end; test::pumpEvents(10))
            if (showsTheClock())
                return true;
        return false;
    };
    for (int at : {5, round / 2, round - 20, round - 1}) {
        SCOPED_TRACE(at);
        // The clock jumps to the moment that puts the lines at AT.
        start = sysinfo::monotonicMs() - std::int64_t(at) * 10 - std::int64_t(round) * 10 * 7;
        view.banner.setClock([&] { return sysinfo::monotonicMs() - start.load(); });
        EXPECT_TRUE(soonShowsTheClock());
    }

    // Painted over behind the toolkit's back, then exposed: whole again.
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto window = xcb_window_t(view.banner.winId());
    const xcb_gcontext_t ink = xcb_generate_id(c);
    const std::uint32_t black = 0;
    xcb_create_gc(c, ink, window, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all{0, 0, 141, 47};
    xcb_poly_fill_rectangle(c, window, ink, 1, &all);
    xcb_clear_area(c, 1, window, 0, 0, 0, 0);
    xcb_free_gc(c, ink);
    xcb_flush(c);
    EXPECT_TRUE(soonShowsTheClock());

    // Stopped while shown: it ends where it stopped, though the display held frames queued
    // further on.
    view.banner.setActive(false);
    test::pumpEvents(700);
    EXPECT_TRUE(showsTheClock());

    view.banner.hide();
    EXPECT_FALSE(threadNamed("banner"));
}
