/*
 * Takes one bar and a real player with a short tune through the modes not open, stopped, playing
 * and paused, checking after the steps which buttons apply. The Play button's painted colour is
 * checked as well, so that the drawing cannot drift from the logic.
 */
#include "toolkit/mediabar.h"

#include "media/mediafixtures.h"
#include "media/mediaplayer.h"
#include "platform/prefix.h"
#include "platform/testprefix.h"
#include "toolkit/testsupport.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using namespace brikx;
using namespace brikx::test;

TEST(MediaBarTest, GreysWhatDoesNotApplyAndPlaysOnClick)
{
    using B = MediaBar::Button;
    ensureApp();
    test::TempPrefix machine;
    prefix::ensure();
    const fs::path tune = machine.hostC("tune.mid");
    fs::create_directories(tune.parent_path());
    const Bytes bytes = oneSecondTune();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the player opens it.
    std::ofstream(tune, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    MediaPlayer player;
    MediaBar bar(&player);
    // At 85 wide the Play button covers columns 0 to 27. Its middle, 85 / 6 = 14, falls inside the
    // triangle, which spans columns 10 to 17 at row 12.
    bar.resize(85, 25);
    auto enabled = [&] {
        return std::vector<bool>{bar.isButtonEnabled(B::Play), bar.isButtonEnabled(B::Pause), bar.isButtonEnabled(B::Stop)};
    };
    // The Play glyph is green only while Play applies.
    auto playIsGreen = [&] { return bar.grab().toImage().pixelColor(85 / 6, 12) == QColor(0, 128, 0); };

    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false})) << "not open";
    EXPECT_FALSE(playIsGreen());
    player.setFileName("C:\\tune.mid");
    player.open();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false})) << "open, stopped";
    EXPECT_TRUE(playIsGreen());

    // A click on the Play button, as the mouse makes it.
    const QPointF centre(14, 12);
    // The events go straight to the bar's handlers, so the click has been carried out when
    // sendEvent returns and the mode can be checked at once.
    QMouseEvent press(QEvent::MouseButtonPress, centre, bar.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, bar.mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    QApplication::sendEvent(&bar, &release);
    EXPECT_EQ(player.mode(), MediaPlayer::Mode::Playing);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true})) << "playing";
    EXPECT_FALSE(playIsGreen());

    bar.click(B::Pause);
    EXPECT_EQ(player.mode(), MediaPlayer::Mode::Paused);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true})) << "paused";
    bar.click(B::Pause);
    EXPECT_EQ(player.mode(), MediaPlayer::Mode::Playing) << "Pause again resumes";
    bar.click(B::Stop);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false})) << "stopped";

    // Play alone is 85 wide, so its glyph starts at (85 - 9) / 2 = 38 and column 42 lies inside
    // it.
    bar.setVisibleButtons(B::Play);
    EXPECT_FALSE(bar.isButtonEnabled(B::Stop)) << "a hidden button never applies";
    EXPECT_EQ(bar.grab().toImage().pixelColor(42, 12), QColor(0, 128, 0)) << "one button takes the whole bar";
}
