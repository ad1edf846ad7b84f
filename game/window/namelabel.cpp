/*
 * Paints a name and a smaller detail upwards over a blurred patch of the background. The patch
 * depends on the label's place and size, so a move or a resize rebuilds it into m_wash, while new
 * text just asks for a repaint that draws the stored patch again. The label's geometry is in its
 * parent's coordinates and is used directly to cut the background, so both must have the same
 * scale and origin.
 */
#include "game/window/namelabel.h"

#include "toolkit/fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brikx::engine {

namespace {

// The picture's lettering, taken from its "Player 1" and "Player 2".
const QColor kFill(255, 236, 120);
const QColor kHighlight(254, 246, 190);
const QColor kDepth(119, 47, 9);
constexpr int kDepthSteps = 3;  // pixels of depth, down and right as the letters read
constexpr int kNamePixels = 30;
constexpr int kDetailPixels = 20;
constexpr int kFade = 10;  // pixels over which the wash fades into the picture at its edges

QFont letteringFont(int pixels)
{
    return fonts::pixelFont(QStringLiteral("Times New Roman"), pixels, fonts::Bold | fonts::Italic);
}

}  // namespace

NameLabel::NameLabel(const QImage& background, QWidget* parent)
    : QWidget(parent), m_background(background.convertToFormat(QImage::Format_ARGB32))
{
    // Clicks on the label go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NameLabel::setText(const QString& name, const QString& detail)
{
    if (name == m_name && detail == m_detail)
        return;
    m_name = name;
    m_detail = detail;
    update();
}

void NameLabel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    makeWash();
}

void NameLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    makeWash();
}

void NameLabel::makeWash()
{
    if (m_background.isNull() || width() <= 0 || height() <= 0)
        return;
    // The picture's colours at this place, blurred far past its letters: a few samples
    // stretched smoothly back to the label's size.
    const QImage place = m_background.copy(geometry());
    // One sample for about 24 pixels each way: a label of 48 by 240 shrinks to 2 by 10. At least
    // one is kept, since a side of 0 would give an empty image.
    const QImage samples = place.scaled(std::max(1, width() / 24), std::max(1, height() / 24), Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
    // The loop below writes plain QRgb values, so the pixels must be 32 bits with colours not
    // multiplied by alpha.
    m_wash = samples.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < m_wash.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_wash.scanLine(y));
        for (int x = 0; x < m_wash.width(); ++x) {
            const int edge = std::min({x, y, m_wash.width() - 1 - x, m_wash.height() - 1 - y});
            // Distance to the nearest edge: 0 gives alpha 255 * 1 / 11 = 23, 9 gives 231, and from
            // 10 on the wash is opaque.
            const int alpha = edge >= kFade ? 255 : 255 * (edge + 1) / (kFade + 1);
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    update();
}

void NameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(0, 0, m_wash);

    // Upwards: the text's x runs up the label, its y to the right.
    painter.translate(0, height());
    // With the origin at the bottom left, text point (x, y) lands on widget point (y, height - x):
    // in a label 200 high, (50, 10) comes to (10, 150).
    painter.rotate(-90);
    const QFont nameFont = letteringFont(kNamePixels);
    const QFont detailFont = letteringFont(kDetailPixels);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    const int length = height();
    const int across = width();
    const int lineGap = 2;
    // Both lines are centred as one block: heights 34 and 23 with the gap make 59, so a label 80
    // wide starts at 10.
    const int block = nameMetrics.height() + (m_detail.isEmpty() ? 0 : lineGap + detailMetrics.height());
    int top = (across - block) / 2;

    // Each call moves top past its line, so the name must be painted before the detail.
    const auto paintLine = [&](const QString& text, const QFont& font, const QFontMetrics& metrics) {
        QPainterPath path;
        const int x = (length - metrics.horizontalAdvance(text)) / 2;
        path.addText(x, top + metrics.ascent(), font, text);
        // Deepest copy first, at (1.5, 3), then nearer ones over it; the highlight and the fill
        // follow, so the highlight shows just at the upper left rim.
        for (int step = kDepthSteps; step >= 1; --step)
            painter.fillPath(path.translated(step * 0.5, step), kDepth);
        painter.fillPath(path.translated(-0.6, -0.6), kHighlight);
        painter.fillPath(path, kFill);
        top += metrics.height() + lineGap;
    };
    paintLine(m_name, nameFont, nameMetrics);
    if (!m_detail.isEmpty())
        paintLine(m_detail, detailFont, detailMetrics);
}

}  // namespace brikx::engine
