#include "toolkit/fonts.h"

#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace brikx::fonts {

namespace {

struct Reader {
    std::once_flag started;
    std::thread thread;

    ~Reader()
    {
        // Not waited for at exit: on a busy machine a thread that takes only idle time may not
        // have finished, and its work is of no use then.
        if (thread.joinable())
            thread.detach();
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
    // Qt asks fontconfig for the same set-up when it lists the fonts: when this thread got
    // there first, Qt finds it made. It runs only on time no other thread of the machine wants,
    // so that on a busy machine it holds up neither the first window nor the display's work to
    // show it; nothing waits for it either: where Qt comes first, fontconfig makes the set-up
    // for Qt and keeps one of the two (its set-up is made safely by several threads at once).
    std::call_once(r.started, [&r] {
        r.thread = std::thread([] {
            const sched_param idle{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
            FcInit();
        });
    });
}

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
