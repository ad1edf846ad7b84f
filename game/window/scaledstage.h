// The game window's scene at a whole multiple of its size: in full screen, and in a window the
// player made larger, the scene (background, wells, counters, messages) is shown scaled by the
// largest whole factor that fits, centred on black, so pixel art stays sharp as at the
// desktop's own scale factors. The scene itself stays as it is, out of sight under the stage.
// The stage draws only when the scene changed, and only what changed: it watches the paints of
// the scene's widgets (which never reach the screen while the stage covers them), paints those
// parts afresh into its picture of the scene and draws the ones that differ; nothing is drawn
// on a timer.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

namespace brikx::engine {

class ScaledStage : public QWidget {
public:
    // Covers its parent (the window's client area) whenever that is larger than SCENE.
    ScaledStage(QWidget* scene, QWidget* parent);

    // The largest whole factor (at least 1) by which SCENE fits into AREA.
    static int factorFor(QSize area, QSize scene);
    // Where the scaled scene lies in AREA: centred, FACTOR times the scene's size.
    static QRect placeFor(QSize area, QSize scene, int factor);

    // Follows the parent's size: shows (and renews its whole picture at once) when the parent
    // is larger than the scene, hides otherwise.
    void follow();
    int factor() const { return factorFor(size(), m_scene->size()); }

    // How many times the picture changed, and how many of the scene's pixels were painted
    // afresh to find out: what the stage costs, for the benchmark and the tests.
    long long renewals() const { return m_renewals; }
    long long pixelsRenewed() const { return m_pixelsRenewed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    void sceneChanged(const QRegion& region);
    void renew();

    QWidget* m_scene;
    QImage m_frame;  // the scene as the stage shows it
    QRegion m_dirty;  // in the scene's coordinates, not yet in m_frame
    bool m_renewPending = false;
    bool m_renewing = false;
    long long m_renewals = 0;
    long long m_pixelsRenewed = 0;
};

}  // namespace brikx::engine
