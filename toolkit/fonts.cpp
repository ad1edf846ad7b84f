#include "toolkit/fonts.h"

#include <QStringList>

namespace brikx::fonts {

void install()
{
    struct Twin {
        const char* face;
        const char* twin;
    };
    // "Times New Roman" is in the table although fontconfig maps it too: a machine whose
    // fontconfig lacks the alias would otherwise fall back to DejaVu and its wider letters.
    static constexpr Twin kTwins[] = {
        {"MS Sans Serif", "Liberation Sans"},   {"Small Fonts", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
    };
    for (const Twin& t : kTwins) {
        if (!QFont::substitutes(t.face).contains(t.twin))
            QFont::insertSubstitution(t.face, t.twin);
    }
}

QFont pixelFont(const QString& face, int pixels, unsigned style)
{
    QFont font(face);
    font.setPixelSize(pixels);
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    font.setUnderline(style & Underline);
    return font;
}

}  // namespace brikx::fonts
