// Test support for the toolkit's tests: the application object, and running the event loop for
// a while or until something has happened. Header only, so the toolkit library never carries it.
#pragma once

#include "media/eventloop_testsupport.h"
#include "platform/testprefix.h"
#include "toolkit/fonts.h"
#include "toolkit/image.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace brikx::test {

// The process-wide setting of a test program whose tests show our windows: a prefix of its own,
// so that no test touches the user's, one QApplication (Qt allows one a process) and the fonts
// the windows name. Register one with ::testing::AddGlobalTestEnvironment; each test makes its
// own brikx::Application on top when it needs one.
class WindowsEnvironment : public ::testing::Environment {
public:
    explicit WindowsEnvironment(std::string programName) : m_name(std::move(programName)) {}

    void SetUp() override
    {
        m_prefix = std::make_unique<TempPrefix>();
        m_argv[0] = m_name.data();
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        fonts::install();
    }
    void TearDown() override
    {
        m_app.reset();
        m_prefix.reset();
    }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<TempPrefix> m_prefix;
    std::unique_ptr<QApplication> m_app;
};

// Closes WINDOW the way its close box or Alt+F4 does: a close request that the window's
// closeEvent answers. A Form keeps QWidget::close private; this goes through the base class.
inline void pressCloseBox(QWidget& window)
{
    window.close();
}

// The colours of IMAGE's pixels, without their alpha.
inline std::set<QRgb> coloursOf(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xffffff);
    return colours;
}

// The colours in SHOWN that PICTURE lacks: what smoothing blends in when it scales pixel art.
// Empty when every pixel shown is one of the picture's own; SHOWN's transparent pixels (where
// nothing was drawn) do not count.
inline std::set<QRgb> blendedColours(const QImage& shown, const QImage& picture)
{
    const std::set<QRgb> own = coloursOf(picture);
    const QImage argb = shown.convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> blended;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (const QRgb pixel = argb.pixel(x, y); qAlpha(pixel) != 0 && !own.count(pixel & 0xffffff))
                blended.insert(pixel & 0xffffff);
    return blended;
}

// The pictures in WINDOW that may not be crisp, each as "left,top width x height" of its box:
// image components that show colours their picture lacks (smoothed where they are scaled), and
// plain labels given a picture (a label smooths it at any scale factor but 1). Empty when every
// picture is crisp.
inline QStringList blurredPictures(QWidget& window)
{
    QStringList blurred;
    const auto name = [](const QWidget& widget) {
        const QRect box = widget.geometry();
        return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
    };
    for (Image* image : window.findChildren<Image*>()) {
        if (image->picture().isNull() || image->size().isEmpty())
            continue;
        if (!blendedColours(image->grab().toImage(), image->picture().toImage()).empty())
            blurred << name(*image);
    }
    for (QLabel* label : window.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            blurred << QStringLiteral("label ") + name(*label);
    return blurred;
}

// The name of a screenshot of IMAGE: NAME, with "@2x" (or the scale factor it was grabbed at)
// when not grabbed at scale factor 1, then ".png".
inline QString screenshotName(const QString& name, const QImage& image)
{
    const qreal ratio = image.devicePixelRatio();
    return ratio == 1 ? name + ".png" : QStringLiteral("%1@%2x.png").arg(name).arg(ratio);
}

}  // namespace brikx::test
