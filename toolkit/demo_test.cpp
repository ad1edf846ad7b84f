// A window with every component of the toolkit, laid out the way the programs use them, saved
// as toolkit_demo.png in the working directory for a person to look at.
#include "toolkit/banner.h"
#include "toolkit/colors.h"
#include "toolkit/effectlabel.h"
#include "toolkit/explorerbutton.h"
#include "toolkit/fonts.h"
#include "toolkit/form.h"
#include "toolkit/mediabar.h"
#include "media/mediaplayer.h"
#include "toolkit/radiogroup.h"
#include "toolkit/rotatelabel.h"
#include "toolkit/urllabel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

using namespace brikx;

namespace {

QPixmap arrowGlyph(const QColor& color)
{
    QPixmap glyph(15, 9);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygon({QPoint(0, 2), QPoint(8, 2), QPoint(8, 0), QPoint(14, 4), QPoint(8, 8), QPoint(8, 6),
                            QPoint(0, 6)}));
    return glyph;
}

QPixmap facePicture(const QColor& color)
{
    QPixmap picture(25, 36);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(colors::kBlack);
    p.drawEllipse(1, 6, 23, 23);
    p.drawEllipse(7, 13, 3, 3);
    p.drawEllipse(15, 13, 3, 3);
    p.drawArc(6, 12, 13, 11, 200 * 16, 140 * 16);
    return picture;
}

EffectLabel* buttonLabel(QWidget* parent, const QString& text, QRect at, const QString& hint)
{
    auto* label = placedLabel(parent, text, at, fonts::pixelFont("Times New Roman", 27), colors::kBlack,
                              LabelRole::Button, hint);
    QObject::connect(label, &EffectLabel::clicked, [] {});
    return label;
}

// Fills FORM with every component; returns those that must show ink of their own, with the
// colour of the ground they stand on.
struct Part {
    QWidget* widget;
    QRgb ground;
};

std::vector<Part> buildDemo(Form& form)
{
    form.setWindowTitle("ORVEL");
    form.setClientSize(640, 300);
    form.setColor(colors::kSilver);

    // The main menu's left part: title, banner and the button labels.
    auto* title = new EffectLabel("BRIKX   1.0", &form);
    title->setFont(fonts::pixelFont("Times New Roman", 27));
    title->move(113, 6);
    auto* banner = new Banner(&form);
    banner->setFont(fonts::pixelFont("Times New Roman", 12));
    banner->setLines({"", "Programming/Music/Design:", "       A. Author", "", "Additionnal Programming :",
                      "       B. Author", "", "Beta Testers:", "", "      C. Tester", " "});
    banner->setGeometry(110, 40, 141, 47);
    buttonLabel(&form, "Start", {3, 94, 61, 33}, "Start Game");
    buttonLabel(&form, "Options", {69, 94, 93, 33}, "Set Options");
    buttonLabel(&form, "Credits", {168, 94, 93, 33}, "Who's done it!");
    buttonLabel(&form, "Help", {61, 131, 61, 33}, "Need help?")->setCursor(Qt::WhatsThisCursor);
    buttonLabel(&form, "Quit", {135, 131, 61, 33}, "Quit");

    // The credits' large turned notice and a heading with a link over a name.
    auto* notice = new EffectLabel(QStringLiteral("\u00A9 ORVEL"), &form);
    notice->setFont(fonts::pixelFont("Times New Roman", 24, fonts::Bold));
    notice->setTextColor(colors::kSilver);
    notice->setShadowColor(colors::kGray);
    notice->setDepth(5);
    notice->setAngle(30);
    notice->setAutoSize(false);
    notice->setGeometry(270, 160, 160, 130);
    auto* heading = new EffectLabel("Beta Testing:", &form);
    heading->setFont(fonts::pixelFont("Times New Roman", 21, fonts::Underline));
    heading->setTextColor(colors::kGray);
    heading->move(270, 4);
    auto* name = new EffectLabel("A. Author", &form);
    name->setFont(fonts::pixelFont("Times New Roman", 19, fonts::Underline));
    name->move(270, 36);
    auto* link = new UrlLabel(&form);
    link->setText("              ");
    link->setUrl("https://example.org/~author/");
    link->move(270, 42);
    auto* back = buttonLabel(&form, "Back to Main Menu", {270, 64, 218, 33}, "");
    back->setFont(fonts::pixelFont("Times New Roman", 24, fonts::Bold));
    back->setTextColor(colors::kTeal);

    // The game's message label, on white as over a well.
    auto* well = new QWidget(&form);
    well->setAutoFillBackground(true);
    QPalette white = well->palette();
    white.setColor(QPalette::Window, colors::kWhite);
    well->setPalette(white);
    well->setGeometry(3, 175, 110, 60);
    auto* message = new RotateLabel(well);
    message->setFont(fonts::pixelFont("MS Sans Serif", 13, fonts::Bold));
    message->setText("   GAME OVER!");
    message->move(0, 20);

    // The installer's explorer buttons on its dark blue, one under the pointer, and the icons.
    auto* panel = new QWidget(&form);
    panel->setAutoFillBackground(true);
    QPalette dark = panel->palette();
    dark.setColor(QPalette::Window, colors::kBlack);
    panel->setPalette(dark);
    panel->setGeometry(440, 100, 200, 200);
    const QFont buttonFont = fonts::pixelFont("Times New Roman", 19, fonts::Bold);
    const char* captions[] = {"Choose directory", "Read a joke!"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new ExplorerButton(panel);
        b->setFont(buttonFont);
        b->setText(captions[i]);
        b->setGlyph(arrowGlyph(colors::kNavy));
        b->setHotGlyph(arrowGlyph(colors::kAqua));
        b->setGeometry(4, 4 + 20 * i, 190, 20);
        if (i == 1) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(b, &enter);
        }
    }
    auto* yes = new ExplorerButton(panel);
    yes->setGlyph(facePicture(colors::kYellow));
    yes->setToolTip("Yeah, sure, go ahead!");
    yes->setGeometry(12, 60, 33, 40);
    auto* no = new ExplorerButton(panel);
    no->setGlyph(facePicture(colors::kRed));
    no->setDisabledGlyph(facePicture(colors::kSilver));
    no->setToolTip("No way!!!");
    no->setGeometry(60, 60, 33, 40);
    no->setEnabled(false);

    auto* music = new RadioGroup(&form);
    music->setFont(fonts::pixelFont("MS Sans Serif", 13));
    music->setTitle("Music Menu");
    music->setItems({"Music On", "Music Off"});
    music->setItemIndex(0);
    music->setGeometry(130, 175, 113, 97);

    // The Options screen's player bar, its player not open yet: every button greyed.
    auto* player = new MediaPlayer(&form);
    auto* bar = new MediaBar(player, &form);
    bar->setGeometry(QRect(QPoint(3, 245), bar->sizeHint()));

    return {
        {title, colors::kSilver.rgb()},  {banner, colors::kWhite.rgb()}, {notice, colors::kSilver.rgb()},
        {message, colors::kWhite.rgb()}, {yes, colors::kBlack.rgb()},    {no, colors::kBlack.rgb()},
        {bar, colors::kSilver.rgb()},
    };
}

}  // namespace

TEST(DemoWindow, EveryComponentShowsAndTheScreenshotIsSaved)
{
    Form form;
    const std::vector<Part> parts = buildDemo(form);
    form.findChild<Banner*>()->setClock([] { return std::int64_t(0); });
    form.Show();
    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = QDir::current().absoluteFilePath("toolkit_demo.png");
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    std::printf("screenshot: %s\n", qPrintable(path));

    // Each component painted something of its own over its ground.
    for (const auto& part : parts) {
        const QRect r(part.widget->mapTo(&form, QPoint(0, 0)), part.widget->size());
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += shot.pixel(x, y) != part.ground;
        EXPECT_GT(ink, 20) << part.widget->metaObject()->className();
    }
}

// Not a test: a measurement, run by hand with --gtest_also_run_disabled_tests (under xvfb-run
// with QT_QPA_PLATFORM=xcb for a real display). The demo window stands idle with its banner
// scrolling for ten seconds; the processor time this process took is printed as a share of
// one core.
TEST(DemoWindow, DISABLED_IdleCpuWithBannerRunning)
{
    Form form;
    buildDemo(form);
    form.Show();
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    auto cpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
               + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    };
    // Counts the banner's paints, to show that it did scroll all along.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    form.findChild<Banner*>()->installEventFilter(&counter);

    const double cpuBefore = cpuMs();
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;
    QTimer::singleShot(10000, Qt::PreciseTimer, &idle, &QEventLoop::quit);
    idle.exec();
    const double share = 100.0 * (cpuMs() - cpuBefore) / double(wall.elapsed());
    std::printf("idle with banner: %.2f %% of one core over %lld ms on %s, %d banner paints\n", share,
                static_cast<long long>(wall.elapsed()), qPrintable(QGuiApplication::platformName()), counter.paints);
}
