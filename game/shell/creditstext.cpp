/*
 * Supplies the fixed texts of the banner and the Credits window. Each function builds its result
 * afresh on every call and keeps no state, so the windows decide on fonts, colours and final
 * positions.
 */
#include "game/shell/creditstext.h"

namespace brikx::credits {

// Thirteen fixed lines, ten parts and five blank ones make the 28 the header promises; adding a
// part means taking a line away elsewhere.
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
    // What the player's copy is made of; the help file's topic "licences" gives their terms.
    for (const char* part : {"Qt", "SDL", "SDL_mixer", "FluidSynth", "FluidR3 GM", "Liberation fonts", "SQLite",
                             "abcMIDI", "FreeType", "GNU C++ library"})
        lines << six + part;
    for (int i = 0; i < 5; ++i)
        lines << " ";
    return lines;
}

// Fields are top, left, name and address. Entries with the same top share a row: Qt, SDL and
// FluidSynth stand at offsets 0, 30 and 72 of row 36, so a longer name there needs the later
// offsets moved. An empty address gives a plain name without underline or link.
std::vector<Entry> creditsEntries()
{
    return {
        {4, 0, "the Brikx team", ""},
        {36, 0, "Qt", "https://www.qt.io/"},
        {36, 30, "SDL", "https://www.libsdl.org/"},
        {36, 72, "FluidSynth", "https://www.fluidsynth.org/"},
        {64, 0, "SDL_mixer", "https://github.com/libsdl-org/SDL_mixer"},
        {84, 0, "SQLite", "https://sqlite.org/"},
        {104, 0, "Liberation fonts", "https://github.com/liberationfonts/liberation-fonts"},
        {128, 0, "FluidR3 GM", ""},
        {150, 0, "abcMIDI", "https://abcmidi.sourceforge.io/"},
        {168, 0, "FreeType", "https://freetype.org/"},
        {190, 0, "GNU C++ library", ""},
        {210, 0, "Debian", "https://www.debian.org/"},
    };
}

QString rightsNotice() { return QStringLiteral("\u00A9 ORVEL"); }

}  // namespace brikx::credits
