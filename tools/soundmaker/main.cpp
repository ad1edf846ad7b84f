// soundmaker OUTDIR: writes OUTDIR/move.wav (the row-clear sound) and OUTDIR/click.wav (the
// installer's button click). Exit code 0 on success, 1 when a file cannot be written, 2 on
// bad usage.
#include "platform/lastguard.h"
#include "tools/soundmaker/sounds.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool write(const std::string& path, const brikx::sound::Buffer& buffer)
{
    const std::vector<std::uint8_t> bytes = brikx::sound::waveFile(buffer);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "soundmaker: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

namespace {

int run(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundmaker OUTDIR\n");
        return 2;
    }
    const std::string out = argv[1];
    return write(out + "/move.wav", brikx::sound::rowClear()) && write(out + "/click.wav", brikx::sound::click())
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    return brikx::runMain("soundmaker", [&] { return run(argc, argv); });
}
