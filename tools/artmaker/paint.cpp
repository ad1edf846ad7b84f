/*
 * Paints the shared elements of the pictures (bevelled cells, words built of such cells, shaded
 * fills, embossed text and a mottled ground) and reduces a finished picture to 256 colours. The
 * ground comes from hashed lattice values, smoothed between the points and summed in layers, so
 * the same seed gives the same picture. The reduction counts the colours, lets a median cut choose
 * a palette if there are too many, then maps each pixel to its nearest entry. Nothing is shared
 * between calls but the constant alphabet.
 */
#include "tools/artmaker/paint.h"

#include <QLinearGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

namespace brikx::art {

namespace {

// The block alphabet: five cells high, as wide as each letter needs, '#' a cell.
const std::map<QChar, std::array<const char*, 5>>& blockAlphabet()
{
    // The first row sets a letter's width and the drawing loop indexes the other rows up to it, so
    // all five strings of a letter must be equally long.
    static const std::map<QChar, std::array<const char*, 5>> letters = {
        {'B', {"###.", "#..#", "###.", "#..#", "###."}},
        {'R', {"###.", "#..#", "###.", "#.#.", "#..#"}},
        {'I', {"###", ".#.", ".#.", ".#.", "###"}},
        {'K', {"#..#", "#.#.", "##..", "#.#.", "#..#"}},
        {'X', {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    };
    return letters;
}

// Width in cells, or 0 for a character that has no entry in the alphabet.
int letterWidth(QChar letter)
{
    const auto found = blockAlphabet().find(letter);
    return found == blockAlphabet().end() ? 0 : static_cast<int>(std::strlen(found->second[0]));
}

// Unsigned arithmetic makes the overflow wrap in a defined way, for negative coordinates too. The
// shifts fold high bits into the low ones, which matters because lattice() reads only the lowest
// 16.
std::uint32_t hash2(int x, int y, unsigned seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u
                      + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A fixed pseudo-random value from 0 to 1, both included, for each lattice point and seed.
double lattice(int x, int y, unsigned seed)
{
    return static_cast<double>(hash2(x, y, seed) & 0xffff) / 65535.0;
}

double smoothNoise(double x, double y, unsigned seed)
{
    // floor, unlike a plain cast, rounds down below zero as well, which keeps fx and fy in the
    // range 0 to 1.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    // The weights are flat at both ends, so no creases show along the lattice lines. For example,
    // fx = 0.25 gives 0.0625 * 2.5 = 0.15625.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double top = lattice(x0, y0, seed) * (1 - sx) + lattice(x0 + 1, y0, seed) * sx;
    const double bottom = lattice(x0, y0 + 1, seed) * (1 - sx) + lattice(x0 + 1, y0 + 1, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

struct ColourCount {
    QRgb rgb;
    std::uint64_t count;
};

// A group of colours that will share one palette entry. It stores no bounds; widest() works them
// out from the colours on each call.
struct Box {
    std::vector<ColourCount> colours;

    int channel(QRgb rgb, int c) const { return c == 0 ? qRed(rgb) : c == 1 ? qGreen(rgb) : qBlue(rgb); }

    // The channel with the widest spread, and that spread.
    std::pair<int, int> widest() const
    {
        int best = 0;
        // Starting below zero lets a box of one colour still report channel 0 with spread 0. On a
        // tie the earlier channel wins.
        int bestRange = -1;
        for (int c = 0; c < 3; ++c) {
            int lo = 255;
            int hi = 0;
            for (const ColourCount& cc : colours) {
                lo = std::min(lo, channel(cc.rgb, c));
                hi = std::max(hi, channel(cc.rgb, c));
            }
            if (hi - lo > bestRange) {
                bestRange = hi - lo;
                best = c;
            }
        }
        return {best, bestRange};
    }

    // The average weighted by pixel count, so frequent colours pull the entry towards themselves.
    // The box must not be empty, or n would be 0; medianCut() keeps at least one colour in each
    // box.
    QRgb mean() const
    {
        double r = 0, g = 0, b = 0, n = 0;
        for (const ColourCount& cc : colours) {
            r += qRed(cc.rgb) * static_cast<double>(cc.count);
            g += qGreen(cc.rgb) * static_cast<double>(cc.count);
            b += qBlue(cc.rgb) * static_cast<double>(cc.count);
            n += static_cast<double>(cc.count);
        }
        return qRgb(static_cast<int>(std::lround(r / n)), static_cast<int>(std::lround(g / n)),
                    static_cast<int>(std::lround(b / n)));
    }
};

// Returns at most WANTED colours, fewer when no box can be split further, and none for an empty
// list. The input must hold each colour once: two different colours differ in some channel, so a
// box of two or more has a spread above 0 and can be picked.
std::vector<QRgb> medianCut(std::vector<ColourCount> colours, std::size_t wanted)
{
    std::vector<Box> boxes;
    if (!colours.empty())
        boxes.push_back(Box{std::move(colours)});
    while (boxes.size() < wanted) {
        // Split the box whose colours spread furthest; a box of one colour cannot split.
        int pick = -1;
        int pickRange = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].colours.size() < 2)
                continue;
            const int range = boxes[i].widest().second;
            if (range > pickRange) {
                pickRange = range;
                pick = static_cast<int>(i);
            }
        }
        if (pick < 0)
            break;
        Box& box = boxes[static_cast<std::size_t>(pick)];
        const int c = box.widest().first;
        std::sort(box.colours.begin(), box.colours.end(), [&](const ColourCount& a, const ColourCount& b) {
            return box.channel(a.rgb, c) < box.channel(b.rgb, c);
        });
        std::uint64_t total = 0;
        for (const ColourCount& cc : box.colours)
            total += cc.count;
        std::uint64_t running = 0;
        // Cuts where half of the pixels, not half of the colours, are reached. Counts 5, 1, 1, 1
        // split after the first, since 5 * 2 >= 8. Counts 1, 1, 6 never get there before the loop
        // ends and split after the second; stopping one short of the end leaves the upper box a
        // colour.
        std::size_t split = 1;
        for (std::size_t i = 0; i + 1 < box.colours.size(); ++i) {
            running += box.colours[i].count;
            split = i + 1;
            if (running * 2 >= total)
                break;
        }
        Box upper{std::vector<ColourCount>(box.colours.begin() + static_cast<std::ptrdiff_t>(split), box.colours.end())};
        box.colours.resize(split);
        // The push may move the vector's storage and leave the reference box dangling, so it comes
        // last.
        boxes.push_back(std::move(upper));
    }
    std::vector<QRgb> palette;
    for (const Box& box : boxes)
        palette.push_back(box.mean());
    return palette;
}

}  // namespace

// Draws DEPTH nested one-pixel rings inside the cell, lit from the top left. An 11-pixel cell with
// depth 2 keeps a face of 7 by 7 pixels.
void drawBevelCell(QPainter& painter, const QRect& cell, const QColor& base, int depth)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(cell, base);
    const QColor light = base.lighter(150);
    const QColor dark = base.darker(170);
    for (int i = 0; i < depth; ++i) {
        const int l = cell.left() + i;
        const int t = cell.top() + i;
        const int r = cell.right() - i;
        const int b = cell.bottom() - i;
        painter.fillRect(QRect(QPoint(l, t), QPoint(r, t)), light);
        painter.fillRect(QRect(QPoint(l, t), QPoint(l, b)), light);
        // The dark edges come after the light ones and so own the two corners they share, top
        // right and bottom left.
        painter.fillRect(QRect(QPoint(l, b), QPoint(r, b)), dark);
        painter.fillRect(QRect(QPoint(r, t), QPoint(r, b)), dark);
    }
    painter.restore();
}

// LIGHT and DARK are QColor percentages, where 100 changes nothing and larger values mean a
// stronger effect. FROM and TO are in the painter's coordinates, not relative to R.
void fillShaded(QPainter& painter, const QRect& r, const QColor& base, QPoint from, QPoint to, int light, int dark)
{
    QLinearGradient shade(from, to);
    shade.setColorAt(0, base.lighter(light));
    shade.setColorAt(1, base.darker(dark));
    painter.fillRect(r, shade);
}

QSize blockWordSize(const QString& word, int cell)
{
    int columns = 0;
    for (QChar letter : word)
        columns += letterWidth(letter) + 1;
    // The last letter has no gap after it, hence the one column less. "BRIKX" counts 20 cells of
    // letters and 5 gaps, so 24 columns; with 8-pixel cells that is 192 by 40 pixels.
    return word.isEmpty() ? QSize(0, 0) : QSize((columns - 1) * cell, 5 * cell);
}

// Returns the word's rectangle as blockWordSize() measures it, so that a caller can place things
// beside it.
QRect drawBlockWord(QPainter& painter, QPoint origin, const QString& word, int cell,
                    const QList<QColor>& colours, int bevel)
{
    int column = 0;
    for (int i = 0; i < word.size(); ++i) {
        const auto found = blockAlphabet().find(word[i]);
        if (found == blockAlphabet().end())
            continue;
        // Colours go by position in the word and start over when the list runs out; the check for
        // an empty list also prevents a modulo by zero.
        const QColor colour = colours.isEmpty() ? QColor(Qt::gray) : colours[i % colours.size()];
        const int width = letterWidth(word[i]);
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < width; ++col) {
                if (found->second[static_cast<std::size_t>(row)][col] != '#')
                    continue;
                const QRect r(origin.x() + (column + col) * cell, origin.y() + row * cell, cell, cell);
                drawBevelCell(painter, r, colour, bevel);
            }
        }
        column += width + 1;
    }
    return QRect(origin, blockWordSize(word, cell));
}

QImage mottledGround(int w, int h, const QColor& low, const QColor& high, unsigned seed)
{
    QImage ground(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(ground.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double v = 0;
            double amplitude = 0.5;
            double scale = 1.0 / 48;
            for (int octave = 0; octave < 5; ++octave) {
                // Each layer has half the strength and twice the detail of the one before, from
                // patches of 48 pixels down to 3. Its own seed keeps the layers from repeating one
                // pattern. The weights add up to 0.96875, so v stays below 1.
                v += amplitude * smoothNoise(x * scale, y * scale, seed + static_cast<unsigned>(octave));
                amplitude *= 0.5;
                scale *= 2;
            }
            // Stretch the middle of the noise's range, so both colours show in patches.
            const double t = std::clamp((v - 0.25) / 0.5, 0.0, 1.0);
            // The curve pushes values towards either colour: v = 0.4 gives t = 0.3 and a share of
            // 0.216 for HIGH.
            line[x] = mix(low, high, t * t * (3 - 2 * t)).rgb();
        }
    }
    return ground;
}

// White and black always take entries 0 and 1 and stay out of the median cut, whose averaging
// could tint them. Up to 254 other colours are kept exactly.
QImage toIndexed256(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    std::unordered_map<QRgb, std::uint64_t> histogram;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // The top byte of an RGB32 pixel carries no colour; setting it makes equal colours compare
        // equal, also with qRgb() values.
        for (int x = 0; x < rgb.width(); ++x)
            ++histogram[line[x] | 0xff000000u];
    }
    std::vector<ColourCount> colours;
    for (const auto& [colour, count] : histogram) {
        if (colour != white && colour != black)
            colours.push_back({colour, count});
    }
    std::vector<QRgb> palette = {white, black};
    if (colours.size() <= 254) {
        for (const ColourCount& cc : colours)
            palette.push_back(cc.rgb);
    } else {
        const std::vector<QRgb> cut = medianCut(std::move(colours), 254);
        palette.insert(palette.end(), cut.begin(), cut.end());
    }

    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    QList<QRgb> table(palette.begin(), palette.end());
    indexed.setColorTable(table);
    // Remembers the answer for each distinct colour, so the palette is searched once per colour
    // and not once per pixel.
    std::unordered_map<QRgb, uchar> nearest;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x] | 0xff000000u;
            auto found = nearest.find(c);
            if (found == nearest.end()) {
                int best = 0;
                int bestDistance = std::numeric_limits<int>::max();
                for (std::size_t i = 0; i < palette.size(); ++i) {
                    const int dr = qRed(c) - qRed(palette[i]);
                    const int dg = qGreen(c) - qGreen(palette[i]);
                    const int db = qBlue(c) - qBlue(palette[i]);
                    // Green counts most and blue least: a difference of 10 adds 400 in green, 300
                    // in red and 200 in blue. The largest sum, 9 * 255 * 255 = 585225, fits an
                    // int. An exact match gives 0, which no later entry can beat.
                    const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = static_cast<int>(i);
                    }
                }
                // The palette has at most 2 + 254 entries, so the index fits a uchar.
                found = nearest.emplace(c, static_cast<uchar>(best)).first;
            }
            out[x] = found->second;
        }
    }
    return indexed;
}

void drawEmbossedText(QPainter& painter, const QRect& box, int flags, const QString& text,
                      const QColor& face, const QColor& light, const QColor& dark)
{
    // The face goes last, so the light and dark copies show only as rims at its upper left and
    // lower right. The text uses the font the caller has set, and the caller's pen is restored
    // afterwards.
    painter.save();
    painter.setPen(light);
    painter.drawText(box.translated(-1, -1), flags, text);
    painter.setPen(dark);
    painter.drawText(box.translated(1, 1), flags, text);
    painter.setPen(face);
    painter.drawText(box, flags, text);
    painter.restore();
}

}  // namespace brikx::art
