// The visible buttons of a media player: Play, Pause and Stop side by side, each as wide as
// the bar allows, greyed when they do not apply in the player's mode. A click performs the
// button's operation on the player; Pause pauses a playing player and resumes a paused one.
#pragma once

#include <QFlags>
#include <QWidget>

#include <vector>

class QPainter;

namespace brikx {

class MediaPlayer;

class MediaBar : public QWidget {
    Q_OBJECT

public:
    enum class Button { Play = 1, Pause = 2, Stop = 4 };
    Q_DECLARE_FLAGS(Buttons, Button)

    // A bar for PLAYER, which must outlive it.
    explicit MediaBar(MediaPlayer* player, QWidget* parent = nullptr);

    void setVisibleButtons(Buttons buttons);
    Buttons visibleButtons() const { return m_visible; }
    // Whether BUTTON is visible and applies: Play when the player is open and not playing,
    // Pause and Stop while it plays or is paused.
    bool isButtonEnabled(Button button) const;
    // Performs BUTTON's operation as a routine: its errors reach the caller. A click with the
    // mouse runs it inside the handler guard, which shows them in the error box.
    void click(Button button);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Place {
        Button button;
        QRect rect;
    };
    std::vector<Place> places() const;
    // The visible button under POINT, 0 when none.
    int buttonAt(const QPoint& point) const;
    void paintButton(QPainter& painter, const Place& place) const;

    MediaPlayer* m_player;
    Buttons m_visible = Buttons(Button::Play) | Button::Pause | Button::Stop;
    int m_pressed = 0;  // the Button held down by the mouse, 0 when none
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MediaBar::Buttons)

}  // namespace brikx
