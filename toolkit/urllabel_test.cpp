/*
 * Drives the label without showing it, by sending it mouse events and rendering it into an image.
 * A local object registered as the handler for https receives the address a click hands over, so
 * no real browser starts.
 */
#include "toolkit/urllabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

using namespace brikx;

namespace {

// Stands in for the web browser: the desktop hands it the addresses it is asked to open.
class Browser : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

void click(QWidget& widget, QPoint at)
{
    // sendEvent delivers synchronously, so the effects can be checked on return without an event
    // loop.
    const QPoint global = widget.mapToGlobal(at);
    QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
    QApplication::sendEvent(&widget, &up);
}

}  // namespace

TEST(UrlLabel, ClickHandsTheAddressToTheDesktopUnderAHandWithTheAddressAsHint)
{
    Browser browser;
    // The handler is called by name through the meta-object, so it must stay a slot taking a QUrl.
    QDesktopServices::setUrlHandler("https", &browser, "open");
    UrlLabel link;
    link.setText("                    ");  // blanks: only the name beneath shows
    link.setUrl("https://example.org/~author/");
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.toolTip(), "https://example.org/~author/");
    EXPECT_GT(link.width(), 0);
    // Blanks draw nothing, not even an underline across the name beneath.
    QImage caption(link.size(), QImage::Format_ARGB32);
    caption.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the picture.
    link.render(&caption, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage nothing(link.size(), QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    EXPECT_EQ(caption, nothing);

    click(link, QPoint(3, 3));
    // The registration is process-wide; it ends before the ASSERT, which leaves the test at once
    // on failure.
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], QUrl("https://example.org/~author/"));
}

TEST(UrlLabel, OwnHintStaysWhenTheAddressChanges)
{
    UrlLabel link;
    link.setUrl("https://example.org/a");
    // The second address shows that a hint taken from the first one is replaced.
    link.setUrl("https://example.org/b");
    EXPECT_EQ(link.toolTip(), "https://example.org/b");
    link.setToolTip("Visit me");
    link.setUrl("https://example.org/c");
    EXPECT_EQ(link.toolTip(), "Visit me");
}

#include "urllabel_test.moc"
