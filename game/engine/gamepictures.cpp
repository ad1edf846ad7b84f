#include "game/engine/gamepictures.h"

#include <QPainter>

namespace brikx::engine {

QImage gameBackground()
{
    // A plain ground with the two white wells and their boxes, in the places the window puts
    // its controls.
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(176, 48, 32));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const QRect boxes[] = {
        {102, 90, 110, 231}, {429, 90, 110, 231},                       // wells
        {228, 110, 45, 11}, {227, 160, 46, 11}, {227, 209, 46, 11},     // player 1's counters
        {367, 110, 44, 11}, {366, 160, 45, 11}, {365, 209, 44, 11},     // player 2's counters
        {136, 351, 41, 42}, {466, 351, 41, 42},                         // previews
    };
    for (const QRect& box : boxes) {
        painter.fillRect(box, Qt::white);
        painter.drawRect(box.adjusted(-1, -1, 0, 0));
    }
    return image;
}

QImage gameSquare()
{
    // Shaded diagonally from dark violet at the top left to pale lavender at the bottom right.
    QImage image(11, 11, QImage::Format_RGB32);
    const QColor from(18, 3, 74);
    const QColor to(182, 185, 242);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x) {
            const double t = (x + y) / 20.0;
            image.setPixelColor(x, y, QColor(int(from.red() + t * (to.red() - from.red()) + 0.5),
                                             int(from.green() + t * (to.green() - from.green()) + 0.5),
                                             int(from.blue() + t * (to.blue() - from.blue()) + 0.5)));
        }
    }
    return image;
}

}  // namespace brikx::engine
