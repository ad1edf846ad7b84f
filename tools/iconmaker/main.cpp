// iconmaker SOURCE.icon OUT.png SIZE: draws a program's icon from its cell map, a square of
// SIZE pixels with a transparent ground. The map is text: "#" starts a comment line, a line
// "c = #RRGGBB" gives the character c a colour, every other line is a row of cells where '.'
// is empty. Cells are bevelled like the game's blocks, drawn at whole pixels, so the icon is
// sharp at every size. Exit code 0 on success, 1 for a file that cannot be read or written or
// a map that names an unknown colour, 2 on bad usage.
#include "platform/lastguard.h"
#include "tools/artmaker/paint.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct CellMap {
    std::map<QChar, QColor> colours;
    std::vector<QString> rows;
};

bool readMap(const QString& path, CellMap& map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList parts = line.split('=');
        if (parts.size() == 2 && parts[0].trimmed().size() == 1) {
            const QColor colour(parts[1].trimmed());
            if (!colour.isValid())
                return false;
            map.colours[parts[0].trimmed()[0]] = colour;
            continue;
        }
        map.rows.push_back(line);
    }
    for (const QString& row : map.rows)
        for (QChar c : row)
            if (c != '.' && !map.colours.count(c))
                return false;
    return !map.rows.empty();
}

QImage draw(const CellMap& map, int size)
{
    int columns = 0;
    for (const QString& row : map.rows)
        columns = std::max(columns, int(row.size()));
    const int count = std::max(columns, int(map.rows.size()));
    const int cell = size / count;
    // What whole cells leave over is shared out as a margin, so the picture stays centred.
    const int left = (size - cell * columns) / 2;
    const int top = (size - cell * int(map.rows.size())) / 2;

    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int y = 0; y < int(map.rows.size()); ++y)
        for (int x = 0; x < int(map.rows[y].size()); ++x) {
            const QChar c = map.rows[y][x];
            if (c == '.')
                continue;
            brikx::art::drawBevelCell(painter, QRect(left + x * cell, top + y * cell, cell, cell), map.colours.at(c),
                                      std::max(1, cell / 6));
        }
    return image;
}

}  // namespace

namespace {

int run(int argc, char** argv)
{
    if (argc != 4 || std::atoi(argv[3]) < 8) {
        std::fprintf(stderr, "usage: iconmaker SOURCE.icon OUT.png SIZE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    CellMap map;
    if (!readMap(QString::fromLocal8Bit(argv[1]), map)) {
        std::fprintf(stderr, "iconmaker: cannot read the cell map %s\n", argv[1]);
        return 1;
    }
    if (!draw(map, std::atoi(argv[3])).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "iconmaker: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return brikx::runMain("iconmaker", [&] { return run(argc, argv); });
}
