// The three windows of the shell as a player sees them, saved as shell_*.png in the working
// directory for a person to look at (shell_*@2x.png when run at scale factor 2), with the checks
// a picture allows.
#include "game/shell/shell_testsupport.h"

#include "game/shell/creditstext.h"
#include "toolkit/banner.h"
#include "toolkit/effectlabel.h"
#include "toolkit/image.h"
#include "toolkit/testsupport.h"
#include "toolkit/urllabel.h"

#include <QDir>

using namespace brikx;
using namespace brikx::test;

namespace {

// The window as shown, saved as NAME.png (NAME@2x.png at scale factor 2), every picture in it
// crisp at whatever scale the test runs.
QImage shoot(Form& window, const char* name)
{
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = QDir::current().absoluteFilePath(screenshotName(name, shot));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    const QStringList blurred = blurredPictures(window);
    EXPECT_TRUE(blurred.isEmpty()) << name << ": " << blurred.join("; ").toStdString();
    return shot;
}

// Whether RECT (in the window's own pixels, whatever the scale) of IMAGE holds any pixel other
// than GROUND.
bool hasInk(const QImage& image, QRect rect, QRgb ground)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect device(rect.topLeft() * ratio, rect.size() * ratio);
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            if (image.pixel(x, y) != ground)
                return true;
    return false;
}

QRgb pixelAt(const QImage& image, int x, int y)
{
    return image.pixel(QPoint(x, y) * image.devicePixelRatio());
}

}  // namespace

TEST(CreditsText, BannerHasItsTwentyEightLinesInTheirPlaces)
{
    const QStringList lines = credits::bannerLines();
    ASSERT_EQ(lines.size(), 28);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Programming/Music/Design:");
    EXPECT_EQ(lines[4], QString(7, ' '));
    EXPECT_TRUE(lines[5].startsWith(QString(7, ' ')) && lines[5].trimmed().size() > 0);
    EXPECT_EQ(lines[7], "Additionnal Programming :");
    EXPECT_EQ(lines[8], QString(8, ' '));
    EXPECT_TRUE(lines[9].startsWith(QString(7, ' ')) && lines[9].trimmed().size() > 0);
    EXPECT_EQ(lines[11], "Beta Testers:");
    EXPECT_EQ(lines[12], "");
    for (int i = 13; i < 23; ++i)
        EXPECT_TRUE(lines[i].startsWith(QString(6, ' ')) && lines[i][6] != ' ') << i + 1;
    for (int i = 23; i < 28; ++i)
        EXPECT_EQ(lines[i], " ") << i + 1;
}

// The slots and the banner thank what the player's copy is made of, never the tools its
// builds are tested with.
TEST(CreditsText, NamesThePartsOfTheGameAndNoTestTool)
{
    QStringList names;
    for (const credits::Entry& entry : credits::creditsEntries())
        names << entry.name;
    const QString slotNames = names.join('|');
    const QString banner = credits::bannerLines().join('|');
    for (const char* part : {"Qt", "SDL", "FluidSynth", "FluidR3 GM", "Liberation fonts", "SQLite", "abcMIDI"}) {
        EXPECT_TRUE(slotNames.contains(part)) << part;
        EXPECT_TRUE(banner.contains(part)) << part;
    }
    for (const char* tool : {"GoogleTest", "Xvfb", "openbox", "xdotool", "libFuzzer", "lnkinfo"}) {
        EXPECT_FALSE(slotNames.contains(tool)) << tool;
        EXPECT_FALSE(banner.contains(tool)) << tool;
    }
}

TEST(CreditsText, EveryLinkIsAnAddressOnTheWeb)
{
    for (const credits::Entry& entry : credits::creditsEntries()) {
        if (!entry.url.isEmpty()) {
            EXPECT_TRUE(entry.url.startsWith("https://") || entry.url.startsWith("http://")) << entry.url.toStdString();
        }
    }
}

TEST_F(ShellTest, ScreenshotsOfMainMenuOptionsAndCredits)
{
    seedInstallTree(m_prefix);
    Program& p = start();
    p.mainMenu->banner->setClock([] { return std::int64_t(0); });
    const QRgb silver = QColor(192, 192, 192).rgb();

    const QImage menu = shoot(*p.mainMenu, "shell_mainmenu");
    EXPECT_EQ(menu.deviceIndependentSize(), QSizeF(253, 168));
    EXPECT_TRUE(hasInk(menu, {3, 4, 103, 85}, silver)) << "logo";
    EXPECT_TRUE(hasInk(menu, {230, 6, 14, 33}, silver)) << "the title's \"1.0\"";
    EXPECT_FALSE(hasInk(menu, {245, 6, 8, 33}, silver)) << "\"1.0\" ends clear of the window's edge";
    EXPECT_TRUE(hasInk(menu, {3, 94, 61, 33}, silver)) << "Start";
    EXPECT_TRUE(hasInk(menu, {135, 131, 61, 33}, silver)) << "Quit";
    EXPECT_EQ(p.mainMenu->startButton->toolTip(), "Start Game");
    EXPECT_EQ(p.mainMenu->creditsButton->toolTip(), "Who's done it!");

    p.mainMenu->optionsButton->clicked();
    const QImage options = shoot(*p.options(), "shell_options");
    EXPECT_EQ(options.deviceIndependentSize(), QSizeF(404, 225));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p.options()->previewPictures[i]->pos().y(), 142) << "piece " << i;
    EXPECT_NE(pixelAt(options, 188 + 5, 142 + 5), pixelAt(options, 182, 188)) << "piece a on the backdrop";
    p.options()->mainMenuButton->clicked();

    p.mainMenu->creditsButton->clicked();
    const QImage credits = shoot(*p.credits(), "shell_credits");
    EXPECT_EQ(credits.deviceIndependentSize(), QSizeF(437, 271));
    for (const UrlLabel* link : p.credits()->linkLabels) {
        EXPECT_TRUE(link->text().trimmed().isEmpty()) << "a run of blanks over the name";
        EXPECT_EQ(link->toolTip(), link->url());
    }
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}
