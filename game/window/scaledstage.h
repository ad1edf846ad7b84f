// The game window's scene at a whole multiple of its size: in full screen, and in a window the
// player made larger, the scene (background, wells, counters, messages) is shown scaled by the
// largest whole factor that fits, centred on black, so pixel art stays sharp as at the
// desktop's own scale factors. The scene itself stays as it is, out of sight under the stage;
// the stage draws copies of it as it changes.
#pragma once

#include <QPixmap>
#include <QWidget>

class QTimer;

namespace brikx::engine {

class ScaledStage : public QWidget {
public:
    // How often the copy of the scene is renewed while the stage shows.
    static constexpr int kFrameMs = 16;

    // Covers its parent (the window's client area) whenever that is larger than SCENE.
    ScaledStage(QWidget* scene, QWidget* parent);

    // The largest whole factor (at least 1) by which SCENE fits into AREA.
    static int factorFor(QSize area, QSize scene);
    // Where the scaled scene lies in AREA: centred, FACTOR times the scene's size.
    static QRect placeFor(QSize area, QSize scene, int factor);

    // Follows the parent's size: shows (and renews its copy at once) when the parent is larger
    // than the scene, hides otherwise.
    void follow();
    int factor() const { return factorFor(size(), m_scene->size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void renew();

    QWidget* m_scene;
    QTimer* m_frames;
    QPixmap m_frame;
};

}  // namespace brikx::engine
