/*
 * Paints a row of player buttons and turns mouse clicks into operations on the player. The bar
 * keeps no copy of the player's state: whether a button applies is worked out from the player's
 * mode each time it is painted or clicked, and a mode change only asks for a repaint. Painting and
 * hit testing both take their rectangles from places(), so they agree at every width. A click
 * takes a press and a release on the same button, with m_pressed carrying the button from one to
 * the other.
 */
#include "toolkit/mediabar.h"

#include "toolkit/application.h"
#include "media/mediaplayer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace brikx {

namespace {

const QColor kFace(192, 192, 192);
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kDark(0, 0, 0);

QColor glyphColour(MediaBar::Button button)
{
    switch (button) {
    case MediaBar::Button::Play:
        return QColor(0, 128, 0);
    case MediaBar::Button::Pause:
        return QColor(128, 128, 0);
    case MediaBar::Button::Stop:
        return QColor(128, 0, 0);
    }
    // Reached only by a value that is not one of the three buttons, since each case returns.
    return kDark;
}

// The glyph of BUTTON, drawn within a 9 x 9 square at the origin.
QPainterPath glyph(MediaBar::Button button)
{
    QPainterPath path;
    switch (button) {
    case MediaBar::Button::Play:
        // A triangle pointing right, its tip halfway down the square at 4.5.
        path.moveTo(1, 0);
        path.lineTo(8, 4.5);
        path.lineTo(1, 9);
        path.closeSubpath();
        break;
    case MediaBar::Button::Pause:
        // Two bars 3 wide with a gap of 1 between them, leaving 1 free at either side of the
        // square.
        path.addRect(1, 0, 3, 9);
        path.addRect(5, 0, 3, 9);
        break;
    case MediaBar::Button::Stop:
        path.addRect(0, 0, 9, 9);
        break;
    }
    return path;
}

}  // namespace

MediaBar::MediaBar(MediaPlayer* player, QWidget* parent) : QWidget(parent), m_player(player)
{
    // QWidget::update has several overloads; the empty qOverload picks the one without arguments,
    // which repaints the whole bar.
    connect(player, &MediaPlayer::modeChanged, this, qOverload<>(&QWidget::update));
}

void MediaBar::setVisibleButtons(Buttons buttons)
{
    m_visible = buttons;
    update();
}

// A mode not named below, such as that of a player not yet open, leaves all buttons disabled.
// While paused all three apply, because both Play and Pause can then be used.
bool MediaBar::isButtonEnabled(Button button) const
{
    if (!m_visible.testFlag(button) || !isEnabled())
        return false;
    const MediaPlayer::Mode mode = m_player->mode();
    switch (button) {
    case Button::Play:
        return mode == MediaPlayer::Mode::Stopped || mode == MediaPlayer::Mode::Paused;
    case Button::Pause:
    case Button::Stop:
        return mode == MediaPlayer::Mode::Playing || mode == MediaPlayer::Mode::Paused;
    }
    return false;
}

// Does not ask isButtonEnabled, so a call from code reaches the player in any mode; the mouse
// handlers do the asking. If the player throws, the update here is skipped.
void MediaBar::click(Button button)
{
    switch (button) {
    case Button::Play:
        m_player->play();
        break;
    case Button::Pause:
        m_player->pause();
        break;
    case Button::Stop:
        m_player->stop();
        break;
    }
    update();
}

QSize MediaBar::sizeHint() const
{
    // Three visible buttons ask for 84 x 25, and a bar with none asks for no width.
    return QSize(28 * int(places().size()), 25);
}

std::vector<MediaBar::Place> MediaBar::places() const
{
    std::vector<Place> result;
    for (Button b : {Button::Play, Button::Pause, Button::Stop})
        if (m_visible.testFlag(b))
            result.push_back({b, QRect()});
    // Also keeps the division below from dividing by zero.
    if (result.empty())
        return result;
    // The width is shared out evenly; the last button takes what division leaves over.
    const int each = width() / int(result.size());
    // A bar 85 wide with three buttons gives each 85 / 3 = 28: they start at 0, 28 and 56, and the
    // last is 29 wide.
    for (std::size_t i = 0; i < result.size(); ++i) {
        const int left = int(i) * each;
        const int right = i + 1 == result.size() ? width() : left + each;
        result[i].rect = QRect(left, 0, right - left, height());
    }
    return result;
}

// Returned as int so that 0 can mean no button; the Button values start at 1.
int MediaBar::buttonAt(const QPoint& point) const
{
    for (const Place& place : places())
        if (place.rect.contains(point))
            return int(place.button);
    return 0;
}

void MediaBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const Place& place : places())
        paintButton(painter, place);
}

void MediaBar::paintButton(QPainter& painter, const Place& place) const
{
    const QRect r = place.rect;
    const bool down = m_pressed == int(place.button) && isButtonEnabled(place.button);
    painter.fillRect(r, kFace);
    // A raised bevel, sunken while held down.
    painter.setPen(down ? kDark : kLight);
    // QRect's right() and bottom() are the last pixels inside it. The top and left lines stop one
    // short, leaving the corners they would share to the bottom and right lines.
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.setPen(down ? kLight : kDark);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    // An inner shadow line along the bottom and right; drawn in the face colour while the button
    // is down, it disappears.
    painter.setPen(down ? kFace : kShadow);
    painter.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);

    const QPainterPath path = glyph(place.button);
    // Whole-number division keeps the glyph on whole pixels: in a 28 x 25 button it starts at 9,
    // 8, and at 10, 9 while held down.
    const QPointF origin(r.left() + (r.width() - 9) / 2 + (down ? 1 : 0), r.top() + (r.height() - 9) / 2 + (down ? 1 : 0));
    painter.setPen(Qt::NoPen);
    if (isButtonEnabled(place.button)) {
        painter.fillPath(path.translated(origin), glyphColour(place.button));
    } else {
        // Greyed the classic way: a white copy one pixel down and right under a grey one.
        painter.fillPath(path.translated(origin + QPointF(1, 1)), kLight);
        // Drawn second, so the grey covers the white except along the lower right edges.
        painter.fillPath(path.translated(origin), kShadow);
    }
}

void MediaBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int button = buttonAt(event->position().toPoint());
    // A press on a greyed button or outside them all stores 0, which makes the matching release do
    // nothing.
    m_pressed = button && isButtonEnabled(Button(button)) ? button : 0;
    update();
}

void MediaBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    const int pressed = m_pressed;
    // Cleared before the operation runs, so a repaint during it or its error box shows the button
    // raised.
    m_pressed = 0;
    // Asked again because the player's mode may have changed since the press, for instance when a
    // tune ended under a held Stop button.
    if (buttonAt(event->position().toPoint()) == pressed && isButtonEnabled(Button(pressed)))
        guard([&] { click(Button(pressed)); });
    update();
}

}  // namespace brikx
