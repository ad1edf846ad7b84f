// A tiny SoundFont 2 file made by hand, for the tests of the soundfont reader, the build's
// soundfont tool and the sequencer, and the fuzz targets' seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brikx::soundfont::test {

using Bytes = std::vector<unsigned char>;

// V in N bytes, least significant first; bytes past the value's four are zero (a run of them
// fills a reserved field).
inline void put(Bytes& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(i < 4 ? static_cast<unsigned char>(v >> (8 * i)) : 0);
}
inline void name(Bytes& b, const std::string& s)
{
    std::string padded = s;
    padded.resize(20, '\0');
    b.insert(b.end(), padded.begin(), padded.end());
}
inline Bytes chunk(const char* id, const Bytes& data)
{
    Bytes b(id, id + 4);
    put(b, std::uint32_t(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1)
        b.push_back(0);
    return b;
}
inline Bytes list(const char* type, const std::vector<Bytes>& chunks)
{
    Bytes data(type, type + 4);
    for (const Bytes& c : chunks)
        data.insert(data.end(), c.begin(), c.end());
    return chunk("LIST", data);
}

// A tiny font by hand: samples of a few distinct points each, instruments of zones naming a
// sample each, presets of zones naming an instrument each (the first preset with a global zone
// and a modulator). Every zone gives its key range, then its velocity range.
struct Sample {
    std::vector<std::int16_t> points;
    std::uint16_t type = 1;  // mono
    std::uint16_t link = 0;
};
struct Zone {
    int index;  // the sample or the instrument
    int keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
    Zone(int i) : index(i) {}
    Zone(int i, int kl, int kh, int vl = 0, int vh = 127) : index(i), keyLo(kl), keyHi(kh), velLo(vl), velHi(vh) {}
};
struct Preset {
    int bank, program;
    std::vector<Zone> instruments;
};

inline void putRanges(Bytes& gen, const Zone& z)
{
    put(gen, 43, 2);
    put(gen, std::uint32_t(z.keyLo | (z.keyHi << 8)), 2);
    put(gen, 44, 2);
    put(gen, std::uint32_t(z.velLo | (z.velHi << 8)), 2);
}

struct Fixture {
    std::vector<Sample> samples;
    std::vector<std::vector<Zone>> instruments;  // their samples
    std::vector<Preset> presets;

    Bytes bytes() const
    {
        Bytes smpl, shdr, phdr, pbag, pmod, pgen, inst, ibag, imod, igen;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto start = std::uint32_t(smpl.size() / 2), end = start + std::uint32_t(samples[i].points.size());
            for (const std::int16_t p : samples[i].points)
                put(smpl, std::uint16_t(p), 2);
            put(smpl, 0, 2 * 46);
            name(shdr, "s" + std::to_string(i));
            for (const std::uint32_t v : {start, end, start + 1, end - 1, 22050u})
                put(shdr, v, 4);
            put(shdr, 60, 1);
            put(shdr, 0, 1);
            put(shdr, samples[i].link, 2);
            put(shdr, samples[i].type, 2);
        }
        name(shdr, "EOS");
        put(shdr, 0, 26);
        for (std::size_t i = 0; i < instruments.size(); ++i) {
            name(inst, "i" + std::to_string(i));
            put(inst, std::uint32_t(ibag.size() / 4), 2);
            for (const Zone& z : instruments[i]) {
                put(ibag, std::uint32_t(igen.size() / 4), 2);
                put(ibag, std::uint32_t(imod.size() / 10), 2);
                putRanges(igen, z);
                put(igen, 53, 2);
                put(igen, std::uint32_t(z.index), 2);
            }
        }
        name(inst, "EOI");
        put(inst, std::uint32_t(ibag.size() / 4), 2);
        put(ibag, std::uint32_t(igen.size() / 4), 2);
        put(ibag, std::uint32_t(imod.size() / 10), 2);
        put(imod, 0, 10);
        put(igen, 0, 4);
        for (std::size_t i = 0; i < presets.size(); ++i) {
            name(phdr, "p" + std::to_string(i));
            put(phdr, std::uint32_t(presets[i].program), 2);
            put(phdr, std::uint32_t(presets[i].bank), 2);
            put(phdr, std::uint32_t(pbag.size() / 4), 2);
            put(phdr, 0, 12);
            if (i == 0) {  // a global zone: a generator and a modulator, no instrument
                put(pbag, std::uint32_t(pgen.size() / 4), 2);
                put(pbag, std::uint32_t(pmod.size() / 10), 2);
                put(pgen, 8, 2);
                put(pgen, 100, 2);
                put(pmod, 0x0502, 2);
                put(pmod, 48, 2);
                put(pmod, 960, 2);
                put(pmod, 0, 4);
            }
            for (const Zone& z : presets[i].instruments) {
                put(pbag, std::uint32_t(pgen.size() / 4), 2);
                put(pbag, std::uint32_t(pmod.size() / 10), 2);
                putRanges(pgen, z);
                put(pgen, 41, 2);
                put(pgen, std::uint32_t(z.index), 2);
            }
        }
        name(phdr, "EOP");
        put(phdr, 0, 4);
        put(phdr, std::uint32_t(pbag.size() / 4), 2);
        put(phdr, 0, 12);
        put(pbag, std::uint32_t(pgen.size() / 4), 2);
        put(pbag, std::uint32_t(pmod.size() / 10), 2);
        put(pmod, 0, 10);
        put(pgen, 0, 4);
        Bytes ifil;
        put(ifil, 2, 2);
        put(ifil, 1, 2);
        const Bytes body = [&] {
            Bytes b{'s', 'f', 'b', 'k'};
            for (const Bytes& l : {list("INFO", {chunk("ifil", ifil), chunk("isng", Bytes{'E', 'M', 'U', '8', '0', '0', '0', 0}),
                                                 chunk("INAM", Bytes{'t', 'i', 'n', 'y', 0, 0})}),
                                   list("sdta", {chunk("smpl", smpl)}),
                                   list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", pmod),
                                                 chunk("pgen", pgen), chunk("inst", inst), chunk("ibag", ibag),
                                                 chunk("imod", imod), chunk("igen", igen), chunk("shdr", shdr)})})
                b.insert(b.end(), l.begin(), l.end());
            return b;
        }();
        return chunk("RIFF", body);
    }
};

// Eight points from FIRST, so that each sample is known by its first point and long enough for
// a synthesiser to play.
inline std::vector<std::int16_t> points(std::int16_t first)
{
    std::vector<std::int16_t> p;
    for (int i = 0; i < 8; ++i)
        p.push_back(std::int16_t(first + 1000 * i));
    return p;
}

// A piano (bank 0, program 0): sample 0 below middle C (key 60), sample 5 from it up. Strings
// (0, 48): sample 1 played softly (velocity up to 63), sample 7 louder. A drum kit (128, 0):
// a kick on key 36 from the stereo pair 2 and 3 (its instrument names only the left one), a
// snare on key 38 from sample 6. A bass (0, 33): its own instrument (sample 4) below key 48,
// the piano's above. Samples 0 to 7 begin with the points 1, 5, 8, 13, 18, 21, 24 and 27.
inline Fixture band()
{
    Fixture f;
    f.samples = {{points(1)}, {points(5)}, {points(8), 4, 3}, {points(13), 2, 2},
                 {points(18)}, {points(21)}, {points(24)}, {points(27)}};
    f.instruments = {{{0, 0, 59}, {5, 60, 127}}, {{1, 0, 127, 0, 63}, {7, 0, 127, 64, 127}}, {{2, 36, 36}, {6, 38, 38}}, {4}};
    f.presets = {{0, 0, {0}}, {0, 48, {1}}, {128, 0, {2}}, {0, 33, {{3, 0, 47}, {0, 48, 127}}}};
    return f;
}

}  // namespace brikx::soundfont::test
