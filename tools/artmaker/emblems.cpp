#include "tools/artmaker/pictures.h"

#include "tools/artmaker/paint.h"

#include <QFont>
#include <QLinearGradient>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace brikx::art {

namespace {

const QList<QColor> kWordColours = {QColor(214, 40, 40), QColor(236, 128, 20), QColor(40, 96, 220),
                                    QColor(40, 168, 64), QColor(150, 52, 196)};

QImage transparent(int w, int h)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    return picture;
}

// A tall bevelled button face for the installer's yes and no.
void drawButtonFace(QPainter& p, const QRect& r, const QColor& base)
{
    fillShaded(p, r, base, r.topLeft(), r.bottomLeft(), 135, 140);
    p.setPen(base.lighter(170));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(base.darker(260));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// The installer's yes and no: a tall face in COLOUR, grey when disabled, with SYMBOL drawn
// over it in a thick pale stroke.
QImage answerButton(const QColor& colour, bool enabled, const QPainterPath& symbol)
{
    QImage picture = transparent(25, 36);
    QPainter p(&picture);
    drawButtonFace(p, QRect(0, 0, 25, 36), enabled ? colour : QColor(120, 120, 120));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(enabled ? QColor(246, 250, 236) : QColor(170, 170, 170), 3.2, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPath(symbol);
    p.end();
    return picture;
}

}  // namespace

QImage menuLogo()
{
    QImage picture(103, 85, QImage::Format_RGB32);
    picture.fill(QColor(192, 192, 192));
    QPainter p(&picture);
    QLinearGradient night(0, 0, 0, 85);
    night.setColorAt(0, QColor(44, 28, 116));
    night.setColorAt(1, QColor(10, 6, 40));
    p.fillRect(picture.rect(), night);
    p.setPen(QColor(222, 182, 64));
    p.drawRect(0, 0, 102, 84);
    p.setPen(QColor(120, 90, 20));
    p.drawRect(1, 1, 100, 82);

    drawBlockWord(p, QPoint(4, 7), "BRIKX", 4, kWordColours, 1);

    // Below the word, a well in miniature: a stack with a gap and a piece falling into it.
    const int cell = 6;
    const QPoint well(7, 36);
    const char* const rows[7] = {
        "...............",
        "......ee.......",
        "......e........",
        "...............",
        "cc.....f..g..dd",
        "ccb.aaff.gga.bb",
        "bbbbaaf..gaaabb",
    };
    const QColor colours[7] = {QColor(236, 128, 20), QColor(40, 96, 220), QColor(226, 190, 28),
                               QColor(26, 178, 206), QColor(150, 52, 196), QColor(44, 168, 64),
                               QColor(214, 40, 40)};
    p.fillRect(QRect(well.x() - 1, well.y() + 2 * cell, 15 * cell + 2, 5 * cell + 1), QColor(6, 4, 24));
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 15; ++col) {
            const char c = rows[row][col];
            if (c == '.')
                continue;
            drawBevelCell(p, QRect(well.x() + col * cell, well.y() + row * cell, cell, cell), colours[c - 'a'], 1);
        }
    }
    p.end();
    return picture;
}

QImage optionsBackdrop()
{
    // A white well, as in the game, so the white corners of the piece pictures vanish into it;
    // a sunken frame sets it off from the window.
    QImage picture(109, 28, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(0, 0, 108, 0);
    p.drawLine(0, 0, 0, 27);
    p.setPen(QColor(232, 232, 232));
    p.drawLine(0, 27, 108, 27);
    p.drawLine(108, 0, 108, 27);
    p.end();
    return picture;
}

QImage installerLogo()
{
    QImage picture(382, 54, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRect word = drawBlockWord(p, QPoint(6, 4), "BRIKX", 9, kWordColours, 2);
    QFont font("Liberation Serif", 20, QFont::Bold);
    font.setItalic(true);
    font.setPixelSize(30);
    p.setFont(font);
    const QRect text(word.right() + 14, 4, 382 - word.right() - 18, 34);
    p.setPen(QColor(90, 40, 0));
    p.drawText(text.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, "Installer");
    p.setPen(QColor(255, 206, 60));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, "Installer");
    // The tag line runs to the picture's right edge and shrinks until all of it fits: a font
    // a little wider than the one it was laid out with must not cut the maker's name.
    const QString tag = QStringLiteral("a falling-block game by Orvel");
    const QRect tagRect(text.left() + 2, 38, picture.width() - text.left() - 6, 14);
    QFont small("Liberation Sans", 8, QFont::Bold);
    for (int pixels = 11; pixels >= 7; --pixels) {
        small.setPixelSize(pixels);
        if (QFontMetrics(small).horizontalAdvance(tag) <= tagRect.width())
            break;
    }
    p.setFont(small);
    p.setPen(QColor(0, 170, 170));
    p.drawText(tagRect, Qt::AlignLeft | Qt::AlignVCenter, tag);
    p.end();
    return picture;
}

QImage installerGlyph(bool hot)
{
    // A small T piece: one cell above the middle of a row of three.
    QImage picture = transparent(15, 9);
    QPainter p(&picture);
    const QColor base = hot ? QColor(70, 150, 255) : QColor(40, 40, 170);
    drawBevelCell(p, QRect(5, 0, 5, 4), base, 1);
    for (int i = 0; i < 3; ++i)
        drawBevelCell(p, QRect(i * 5, 4, 5, 5), base, 1);
    p.end();
    return picture;
}

QImage installerYes(bool enabled)
{
    QPainterPath tick;
    tick.moveTo(6, 18);
    tick.lineTo(11, 24);
    tick.lineTo(19, 10);
    return answerButton(QColor(30, 150, 50), enabled, tick);
}

QImage installerNo(bool enabled)
{
    QPainterPath cross;
    cross.moveTo(7, 11);
    cross.lineTo(18, 25);
    cross.moveTo(18, 11);
    cross.lineTo(7, 25);
    return answerButton(QColor(180, 30, 30), enabled, cross);
}

QImage installerPi()
{
    QImage picture = transparent(25, 24);
    QPainter p(&picture);
    drawButtonFace(p, QRect(0, 0, 25, 24), QColor(150, 110, 20));
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font("Liberation Serif", 14, QFont::Bold);
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(QColor(60, 30, 0));
    p.drawText(QRect(1, 0, 25, 24), Qt::AlignCenter, QString(QChar(0x03C0)));
    p.setPen(QColor(255, 236, 150));
    p.drawText(QRect(0, -1, 25, 24), Qt::AlignCenter, QString(QChar(0x03C0)));
    p.end();
    return picture;
}

}  // namespace brikx::art
