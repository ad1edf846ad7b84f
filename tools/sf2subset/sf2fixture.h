// A tiny SoundFont 2 file made by hand, for the tests and the fuzz target's seeds of the
// soundfont tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brikx::sf2::test {

using Bytes = std::vector<unsigned char>;

// Appends the low n bytes of v, least significant first, as the format stores its numbers: put(b,
// 0x7F00, 2) adds 00 7F. Bits above those n bytes are dropped.
inline void put(Bytes& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Names fill a fixed 20 bytes: a shorter one is padded with zeros, a longer one cut at 20.
inline void name(Bytes& b, const std::string& s)
{
    std::string padded = s;
    padded.resize(20, '\0');
    b.insert(b.end(), padded.begin(), padded.end());
}
// The length counts the data alone. An odd-sized chunk gets a zero byte after it that the length
// leaves out, so that the next chunk begins at an even offset.
inline Bytes chunk(const char* id, const Bytes& data)
{
    Bytes b(id, id + 4);
    put(b, std::uint32_t(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1)
        b.push_back(0);
    return b;
}
// The four-letter type is part of the list's data, so the LIST length counts it along with the
// chunks.
inline Bytes list(const char* type, const std::vector<Bytes>& chunks)
{
    Bytes data(type, type + 4);
    for (const Bytes& c : chunks)
        data.insert(data.end(), c.begin(), c.end());
    return chunk("LIST", data);
}

// A tiny font by hand: samples of a few distinct points each, instruments of one zone per
// sample, presets of one zone per instrument (the first with a global zone and a modulator).
struct Sample {
    std::vector<std::int16_t> points;
    std::uint16_t type = 1;  // mono
    // Index in Fixture::samples of the other half of a stereo pair.
    std::uint16_t link = 0;
};
struct Preset {
    int bank, program;
    // Indices in Fixture::instruments, one zone each, in this order.
    std::vector<int> instruments;
};

// Indices between the three vectors are written as they are, without a check, so they must be in
// range for a valid font.
struct Fixture {
    std::vector<Sample> samples;
    std::vector<std::vector<int>> instruments;  // their samples
    std::vector<Preset> presets;

    Bytes bytes() const
    {
        // The tables refer to each other by record number, taken as the bytes written so far over
        // the record size: 4 for a bag or generator, 10 for a modulator.
        Bytes smpl, shdr, phdr, pbag, pmod, pgen, inst, ibag, imod, igen;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Offsets count points, not bytes. In band(), sample 0 spans 0 to 4 and 46 zero points
            // follow, so sample 1 starts at 50.
            const auto start = std::uint32_t(smpl.size() / 2), end = start + std::uint32_t(samples[i].points.size());
            for (const std::int16_t p : samples[i].points)
                put(smpl, std::uint16_t(p), 2);
            put(smpl, 0, 2 * 46);
            name(shdr, "s" + std::to_string(i));
            // Start, end, loop start, loop end and sample rate; the loop lies one point inside the
            // sample at each end.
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
            // Taken before the zones are added, so it is the instrument's first zone; the next
            // header's index ends them.
            put(inst, std::uint32_t(ibag.size() / 4), 2);
            for (const int s : instruments[i]) {
                put(ibag, std::uint32_t(igen.size() / 4), 2);
                put(ibag, std::uint32_t(imod.size() / 10), 2);
                put(igen, 43, 2);  // key range 0-127
                put(igen, 0x7F00, 2);
                // The sample comes last in its zone, since generators after it are ignored.
                put(igen, 53, 2);
                put(igen, std::uint32_t(s), 2);
            }
        }
        // The terminal header closes the last instrument's zones, and the terminal bag the last
        // zone's generators. For band() they hold 4 zones and 8 generators.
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
                // With this extra zone, band()'s first preset has bags 0 and 1 and the second
                // starts at bag 2.
                put(pbag, std::uint32_t(pgen.size() / 4), 2);
                put(pbag, std::uint32_t(pmod.size() / 10), 2);
                put(pgen, 8, 2);
                put(pgen, 100, 2);
                put(pmod, 0x0502, 2);
                put(pmod, 48, 2);
                put(pmod, 960, 2);
                put(pmod, 0, 4);
            }
            for (const int in : presets[i].instruments) {
                put(pbag, std::uint32_t(pgen.size() / 4), 2);
                put(pbag, std::uint32_t(pmod.size() / 10), 2);
                put(pgen, 41, 2);
                put(pgen, std::uint32_t(in), 2);
            }
        }
        name(phdr, "EOP");
        put(phdr, 0, 4);
        put(phdr, std::uint32_t(pbag.size() / 4), 2);
        put(phdr, 0, 12);
        // Written before the terminal modulator and generator, so that its indices do not count
        // them.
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

// Piano (bank 0, program 0) on sample 0; strings (0, 48) on sample 1; a drum kit (128, 0)
// on the stereo pair 2 and 3 (its instrument names only the left one); a bass (0, 33) on
// sample 4, sharing piano's instrument too.
inline Fixture band()
{
    Fixture f;
    f.samples = {{{1, 2, 3, 4}}, {{5, 6, 7}}, {{8, 9, 10, 11, 12}, 4, 3}, {{13, 14, 15, 16, 17}, 2, 2}, {{18, 19, 20}}};
    // No instrument names sample 3; it is reached through sample 2's link alone. Instrument 3
    // therefore names sample 4.
    f.instruments = {{0}, {1}, {2}, {4}};
    f.presets = {{0, 0, {0}}, {0, 48, {1}}, {128, 0, {2}}, {0, 33, {3, 0}}};
    return f;
}

}  // namespace brikx::sf2::test
