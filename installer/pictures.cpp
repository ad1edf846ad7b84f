#include "installer/pictures.h"

#include "assets/artwork.h"
#include "toolkit/colors.h"

#include <QPainter>

#include <cstring>
#include <string>

namespace brikx::installer {

namespace {

// Three blocks of a falling piece, for the task bar and the backdrop's caption.
QPixmap icon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.fillRect(2, 18, 12, 12, colors::kRed);
    p.fillRect(14, 18, 12, 12, colors::kYellow);
    p.fillRect(14, 6, 12, 12, colors::kLime);
    return pixmap;
}

}  // namespace

QPixmap picture(const char* name)
{
    if (std::strcmp(name, "icon") == 0)
        return icon();
    return QPixmap::fromImage(artwork::image("installer/" + std::string(name)));
}

}  // namespace brikx::installer
