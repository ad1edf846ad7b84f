#include "installer/pictures.h"

#include "toolkit/colors.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

#include <cstring>

namespace brikx::installer {

namespace {

QPixmap blank(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap logo()
{
    QPixmap pixmap = blank(382, 54);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A row of falling-block squares on either side of the name.
    const QColor blocks[] = {colors::kRed, colors::kYellow, colors::kLime, colors::kAqua, colors::kFuchsia};
    for (int i = 0; i < 5; ++i) {
        p.fillRect(4 + i * 14, 30 - (i % 2) * 14, 12, 12, blocks[i]);
        p.fillRect(306 + i * 14, 30 - ((i + 1) % 2) * 14, 12, 12, blocks[4 - i]);
    }
    QFont font("Times New Roman");
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    QLinearGradient ink(0, 4, 0, 50);
    ink.setColorAt(0, colors::kAqua);
    ink.setColorAt(1, colors::kBlue);
    p.setPen(QPen(QBrush(ink), 1));
    p.drawText(QRect(76, 0, 230, 54), Qt::AlignCenter, "BRIKX");
    return pixmap;
}

QPixmap arrow(const QColor& color)
{
    QPixmap pixmap = blank(15, 9);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygon({QPoint(0, 2), QPoint(8, 2), QPoint(8, 0), QPoint(14, 4), QPoint(8, 8), QPoint(8, 6), QPoint(0, 6)}));
    return pixmap;
}

QPixmap face(const QColor& color, bool happy)
{
    QPixmap pixmap = blank(25, 36);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(colors::kBlack);
    p.drawEllipse(1, 6, 23, 23);
    p.drawEllipse(7, 13, 3, 3);
    p.drawEllipse(15, 13, 3, 3);
    if (happy)
        p.drawArc(6, 12, 13, 11, 200 * 16, 140 * 16);
    else
        p.drawArc(6, 21, 13, 9, 20 * 16, 140 * 16);
    return pixmap;
}

QPixmap gatekeeper()
{
    QPixmap pixmap = blank(25, 24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("Times New Roman");
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colors::kYellow);
    p.drawText(QRect(0, 0, 25, 24), Qt::AlignCenter, QString(QChar(0x03C0)));
    return pixmap;
}

QPixmap icon()
{
    QPixmap pixmap = blank(32, 32);
    QPainter p(&pixmap);
    p.fillRect(2, 18, 12, 12, colors::kRed);
    p.fillRect(14, 18, 12, 12, colors::kYellow);
    p.fillRect(14, 6, 12, 12, colors::kLime);
    return pixmap;
}

}  // namespace

QPixmap picture(const char* name)
{
    const auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    if (is("Image1"))
        return logo();
    if (is("glyph"))
        return arrow(colors::kNavy);
    if (is("glyphHot"))
        return arrow(colors::kAqua);
    if (is("yes"))
        return face(colors::kLime, true);
    if (is("yesDisabled"))
        return face(colors::kGray, true);
    if (is("no"))
        return face(colors::kRed, false);
    if (is("noDisabled"))
        return face(colors::kGray, false);
    if (is("Pi"))
        return gatekeeper();
    return icon();
}

}  // namespace brikx::installer
