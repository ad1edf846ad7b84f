// The banner: lines of text scrolling upwards, the first line following the last without a
// gap, by a step of pixels every interval (1 pixel every 10 ms unless set otherwise). It runs
// from the moment it is made, whether or not its window is visible: where it stands follows
// from the time it has run, so a window shown again finds it as far on as the time carried
// it. Only a visible banner ticks and repaints, and a repaint copies two slices of a picture
// of the lines drawn once. On an X display a step sends those slices straight to the window:
// a hundred steps a second through the toolkit's own repaint would cost the idle program a
// few per cent of a processor.
#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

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
    bool isActive() const { return m_active; }

    // The height of one round: all lines one below the other.
    int roundHeight() const { return static_cast<int>(m_lines.size()) * m_lineHeight; }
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
    std::int64_t steps() const;
    void tick();
    void invalidate();
    void renderRound();
    bool drawOnScreen(int at);

    QStringList m_lines;
    QColor m_textColor{0, 0, 0};
    QColor m_color{255, 255, 255};
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_step = 1;
    int m_interval = 10;
    bool m_active = true;
    Clock m_clock;
    std::int64_t m_startMs = 0;      // when the current run began
    std::int64_t m_stepsBefore = 0;  // steps made by earlier runs
    int m_shown = -1;                // the position last painted
    int m_lineHeight = 0;
    QImage m_round;
    QTimer m_ticker;
    // The direct path: the window it draws to, its drawing context on the display, and
    // whether that window's picture of the banner may be stale (it was exposed).
    QObject* m_watched = nullptr;
    std::uint32_t m_windowId = 0;
    std::uint32_t m_context = 0;
    std::uint8_t m_depth = 0;
    bool m_directUsable = false;
};

}  // namespace brikx
