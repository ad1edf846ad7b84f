// tunerender OUT TUNE FONT: renders the Standard MIDI File TUNE once from its start, by the
// game's own sequencer from the soundfont FONT (the tune's own, cut from the General MIDI one),
// as the game would synthesise it at 44100 frames a second, and writes it to OUT as FLAC
// (".flac", what the game plays) or Ogg Vorbis (".ogg"), tagged with the tune it was rendered
// from (sequencer.h). The rendering runs to the tune's end-of-track event and on through the
// synthesiser's release, until it is silent or four seconds have passed, as a tune played once
// sounds out.
// Exit code 0 on success, 1 on an unreadable tune or unwritable file, 2 on bad usage.
#include "media/midifile.h"
#include "media/sequencer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFrequency = 44100;
constexpr int kTailSeconds = 4;
// Vorbis's quality, from 0 to 1 in the encoder's own scale: 0.6 is transparent for music.
constexpr double kVorbisQuality = 0.6;

bool endsWith(const std::string& s, const char* end)
{
    const std::size_t n = std::strlen(end);
    return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tunerender OUT TUNE FONT\n");
        return 2;
    }
    const std::string out = argv[1];
    const bool flac = endsWith(out, ".flac");
    if (!flac && !endsWith(out, ".ogg")) {
        std::fprintf(stderr, "tunerender: %s: write .ogg or .flac\n", argv[1]);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tunerender: cannot read %s\n", argv[2]);
        return 1;
    }
    auto bytes = std::make_shared<std::vector<unsigned char>>((std::istreambuf_iterator<char>(in)),
                                                             std::istreambuf_iterator<char>());
    const auto micros = brikx::midifile::hasHeader(*bytes) ? brikx::midifile::endTime(*bytes) : std::nullopt;
    if (!micros) {
        std::fprintf(stderr, "tunerender: %s is no Standard MIDI File\n", argv[2]);
        return 1;
    }
    const std::string tag = brikx::sequencer::renderingTag(*bytes);
    const std::uint64_t end = *micros * kFrequency / 1000000;
    std::vector<std::int16_t> samples =
        brikx::sequencer::renderOffline(bytes, argv[3], kFrequency, end + kTailSeconds * kFrequency);
    if (samples.empty()) {
        std::fprintf(stderr, "tunerender: no synthesiser could be set up with %s\n", argv[3]);
        return 1;
    }
    // The release ends where the sound does.
    std::size_t frames = samples.size() / 2;
    while (frames > end && samples[2 * frames - 1] == 0 && samples[2 * frames - 2] == 0)
        --frames;

    SF_INFO info{};
    info.samplerate = kFrequency;
    info.channels = 2;
    info.format = flac ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(out.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "tunerender: cannot write %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    double quality = kVorbisQuality;
    if (!flac)
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    sf_set_string(file, SF_STR_TITLE, tag.c_str());
    // A few thousand frames a call: the Vorbis encoder takes what it is given in one buffer.
    constexpr std::size_t kBlock = 4096;
    bool written = true;
    for (std::size_t at = 0; at < frames && written; at += kBlock) {
        const auto count = sf_count_t(std::min(kBlock, frames - at));
        written = sf_writef_short(file, samples.data() + 2 * at, count) == count;
    }
    if (sf_close(file) != 0 || !written) {
        std::fprintf(stderr, "tunerender: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
