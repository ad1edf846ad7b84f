#include "game/shell/creditstext.h"

namespace brikx::credits {

QStringList bannerLines()
{
    const QString seven(7, ' ');
    const QString six(6, ' ');
    QStringList lines{
        QStringLiteral("BRIKX 1.0 \u00A9 Orvel"),
        "Free software inside",
        "",
        "Programming/Music/Design:",
        seven,
        seven + "the Brikx team",
        "",
        "Additionnal Programming :",
        QString(8, ' '),
        seven + "Qt, SDL, FluidSynth",
        "",
        "Beta Testers:",
        "",
    };
    // The tools every build of the game is tested with.
    for (const char* tester : {"GoogleTest", "CTest", "Xvfb", "openbox", "xdotool", "lnkinfo", "ImageMagick",
                               "AddressSanitizer", "UBSanitizer", "libFuzzer"})
        lines << six + tester;
    for (int i = 0; i < 5; ++i)
        lines << " ";
    return lines;
}

std::vector<Entry> creditsEntries()
{
    return {
        {4, 0, "the Brikx team", ""},
        {36, 0, "Qt", "https://www.qt.io/"},
        {36, 30, "SDL", "https://www.libsdl.org/"},
        {36, 72, "FluidSynth", "https://www.fluidsynth.org/"},
        {64, 0, "GoogleTest", "https://github.com/google/googletest"},
        {84, 0, "Xvfb", "https://www.x.org/"},
        {104, 0, "openbox", "http://openbox.org/"},
        {128, 0, "xdotool", "https://github.com/jordansissel/xdotool"},
        {150, 0, "lnkinfo", "https://github.com/libyal/liblnk"},
        {168, 0, "ImageMagick", "https://imagemagick.org/"},
        {190, 0, "AddressSanitizer", "https://github.com/google/sanitizers"},
        {210, 0, "libFuzzer", "https://llvm.org/docs/LibFuzzer.html"},
    };
}

QString rightsNotice() { return QStringLiteral("\u00A9 ORVEL"); }

}  // namespace brikx::credits
