// The banner: lines of text scrolling upwards, the first line following the last without a
// gap, by a step of pixels every interval (1 pixel every 10 ms unless set otherwise). It runs
// from the moment it is made, whether or not its window is visible: where it stands follows
// from the time it has run, so a window shown again finds it as far on as the time carried
// it. Only a visible banner ticks and repaints, and a repaint copies two slices of a picture
// of the lines drawn once, never more often than the screen shows a new frame. On an X display
// a thread of the banner's own sends those slices straight to the window: a step through the
// toolkit's event loop and repaint, many times a second, would cost the idle program more than
// the whole rest of its waiting.
#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace brikx {

class Banner : public QWidget {
    Q_OBJECT

public:
    explicit Banner(QWidget* parent = nullptr);
    ~Banner() override;

    QStringList lines() const { return m_lines; }
    void setLines(const QStringList& lines);
    void setTextColor(const QColor& color);
    // The ground behind the lines (white by default).
    void setColor(const QColor& color);
    // Left, centred or right within the banner's width.
    void setAlignment(Qt::Alignment alignment);
    // Pixels a step (1) and milliseconds a step (10).
    void setStep(int pixels);
    void setInterval(int milliseconds);

    // Scrolling stops where it stands and goes on from there.
    void setActive(bool active);
    bool isActive() const { return m_motion.active; }

    // The height of one round: all lines one below the other.
    int roundHeight() const { return m_lines.isEmpty() ? 0 : static_cast<int>(m_lines.size()) * lineHeight(); }
    // How far the lines have moved up within the current round, 0 to roundHeight() - 1.
    int position() const;

    // Milliseconds from a clock that never goes back; a test passes its own. The banner starts
    // again from its first line.
    using Clock = std::function<std::int64_t()>;
    void setClock(Clock clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the lines stand follows from these and the clock alone.
    struct Motion {
        int step = 1;
        int interval = 10;
        bool active = true;
        std::int64_t startMs = 0;      // when the current run began
        std::int64_t stepsBefore = 0;  // steps made by earlier runs
        std::int64_t steps(std::int64_t nowMs) const;
        int position(std::int64_t nowMs, int round) const;
    };
    // The thread that draws the steps straight to an X window (banner_x11.cpp).
    class Drawer;
    struct DrawerDeleter {
        void operator()(Drawer* drawer) const;
    };

    std::int64_t steps() const { return m_motion.steps(m_clock()); }
    // Nanoseconds between two looks at the clock: a step, or a frame of the screen if longer.
    std::int64_t tickIntervalNs() const;
    void restart();
    void tick();
    void invalidate();
    void renderRound();
    bool startDrawer();
    void stopDrawer();

    QStringList m_lines;
    QColor m_textColor{0, 0, 0};
    QColor m_color{255, 255, 255};
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Motion m_motion;
    Clock m_clock;
    int m_shown = -1;  // the position last painted
    // The font's line spacing, measured when first needed (-1 until then): the font is looked
    // up when the banner is first drawn, not while its window is made.
    int lineHeight() const;
    mutable int m_lineHeight = -1;
    QImage m_round;
    QTimer m_ticker;
    // The direct path: the window it draws to and that window's depth (0 where the banner's
    // pixels do not suit it), whether that window's picture of the banner may be stale (it was
    // exposed and not yet repainted), and the thread drawing the steps while the banner shows.
    QObject* m_watched = nullptr;
    std::uint32_t m_windowId = 0;
    std::uint8_t m_depth = 0;
    std::atomic<bool> m_directUsable = false;
    std::unique_ptr<Drawer, DrawerDeleter> m_drawer;
    QTimer m_afterQueuedFrames;  // a repaint once the display has shown what a drawer queued
    bool m_lateRepaintDue = false;  // and another one a while after that
};

}  // namespace brikx
