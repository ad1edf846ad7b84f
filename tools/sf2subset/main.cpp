// sf2subset OUT FONT MIDI...: writes to OUT the SoundFont 2 file FONT cut down to the notes the
// Standard MIDI Files MIDI play (sf2subset.h): every preset they choose (each channel's
// programs, drum kits on channel 10, the default program where a channel plays before choosing
// one), with the zones their notes sound. A preset the font lacks is played by the synthesiser
// with its substitute (the first kit, or bank 0's program), so that one is kept instead.
// Exit code 0 on success, 1 on an unreadable or unwritable file, 2 on bad usage.
#include "media/midifile.h"
#include "tools/sf2subset/sf2subset.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<unsigned char>> readAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: sf2subset OUT FONT MIDI...\n");
        return 2;
    }
    const auto font = readAll(argv[2]);
    if (!font) {
        std::fprintf(stderr, "sf2subset: cannot read %s\n", argv[2]);
        return 1;
    }
    try {
        const auto has = brikx::sf2::presetsOf(*font);
        brikx::sf2::Notes notes;
        std::size_t count = 0;
        for (int i = 3; i < argc; ++i) {
            const auto tune = readAll(argv[i]);
            if (!tune || !brikx::midifile::hasHeader(*tune)) {
                std::fprintf(stderr, "sf2subset: %s is no Standard MIDI File\n", argv[i]);
                return 1;
            }
            for (const auto& chosen : brikx::midifile::instrumentsPlayed(*tune))
                if (const auto played = brikx::soundfont::presetPlayed(has, chosen))
                    notes[*played];
            for (const auto& note : brikx::midifile::notesPlayed(*tune))
                if (const auto played = brikx::soundfont::presetPlayed(has, {note.bank, note.program}))
                    count += notes[*played].emplace(note.key, note.velocity).second;
        }
        const std::vector<unsigned char> out = brikx::sf2::subset(*font, notes);
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!file) {
            std::fprintf(stderr, "sf2subset: cannot write %s\n", argv[1]);
            return 1;
        }
        std::printf("sf2subset: %s: %zu presets for %zu notes, %zu bytes\n", argv[1], brikx::sf2::presetsOf(out).size(),
                    count, out.size());
    } catch (const brikx::sf2::FormatError& e) {
        std::fprintf(stderr, "sf2subset: %s: %s\n", argv[2], e.what());
        return 1;
    }
    return 0;
}
