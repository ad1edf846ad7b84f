#include "toolkit/fonts.h"

#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <thread>

namespace brikx::fonts {

namespace {

struct Reader {
    std::once_flag started;
    std::thread thread;

    ~Reader()
    {
        if (thread.joinable())
            thread.join();
    }
};

Reader& reader()
{
    static Reader r;
    return r;
}

}  // namespace

void prepare()
{
    Reader& r = reader();
    // Qt asks fontconfig for the same set-up when it lists the fonts; fontconfig keeps one.
    std::call_once(r.started, [&r] { r.thread = std::thread([] { FcInit(); }); });
}

void install()
{
    if (Reader& r = reader(); r.thread.joinable())
        r.thread.join();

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
