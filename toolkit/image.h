// The image component: a picture in a box, drawn from the box's top-left corner, centred in it,
// or stretched to fill it. The programs' pictures are pixel art, so at every scale factor each
// of the picture's pixels becomes whole device pixels of its own colour: the picture is scaled
// with nearest neighbour to the box's size in device pixels, never smoothed into blends.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace brikx {

// PICTURE scaled with nearest neighbour to SIZE (in device-independent pixels) times RATIO, the
// device pixel ratio of where it will be drawn, with that ratio set on the result: drawn at
// SIZE on such a device it covers each device pixel with one of PICTURE's pixels. A null
// PICTURE or an empty SIZE gives a null pixmap.
QPixmap pixelArtScaled(const QPixmap& picture, QSize size, qreal ratio);

class Image : public QWidget {
    Q_OBJECT

public:
    explicit Image(QWidget* parent = nullptr);

    // The picture as given (an empty pixmap shows nothing).
    const QPixmap& picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    // Fill the whole box (aspect not kept). Off by default.
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }
    // Centre an unstretched picture in the box. Off by default: top-left corner.
    void setCenter(bool center);
    bool center() const { return m_center; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect pictureRect() const;

    QPixmap m_picture;
    bool m_stretch = false;
    bool m_center = false;
    // The picture at the size and device pixel ratio it was last drawn at, so that repaints
    // (the game's background under its wells, many times a second) only copy pixels.
    QPixmap m_scaled;
    qint64 m_scaledFrom = 0;
    QSize m_scaledSize;
    qreal m_scaledRatio = 0;
};

}  // namespace brikx
