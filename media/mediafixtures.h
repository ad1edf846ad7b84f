// Test fixtures for media: Standard MIDI Files and wave files made in memory, so a test shows
// exactly what it plays. Header only, so the toolkit library never carries it.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace brikx::test {

using Bytes = std::vector<unsigned char>;

// Standard MIDI File pieces: a big-endian chunk, variable-length quantities.
inline void putBE(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void putVarLen(Bytes& out, std::uint32_t value)
{
    Bytes groups{static_cast<unsigned char>(value & 0x7F)};
    while (value >>= 7)
        groups.insert(groups.begin(), static_cast<unsigned char>(0x80 | (value & 0x7F)));
    out.insert(out.end(), groups.begin(), groups.end());
}

inline Bytes smf(std::uint16_t division, const std::vector<Bytes>& tracks)
{
    Bytes out{'M', 'T', 'h', 'd'};
    putBE(out, 6, 4);
    putBE(out, tracks.size() > 1 ? 1 : 0, 2);
    putBE(out, std::uint32_t(tracks.size()), 2);
    putBE(out, division, 2);
    for (const Bytes& t : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        putBE(out, std::uint32_t(t.size()), 4);
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// Events of a track, each given with its delta time.
struct Track {
    Bytes bytes;
    Track& ev(std::uint32_t delta, Bytes event)
    {
        putVarLen(bytes, delta);
        bytes.insert(bytes.end(), event.begin(), event.end());
        return *this;
    }
    Track& tempo(std::uint32_t delta, std::uint32_t microsPerQuarter)
    {
        return ev(delta, {0xFF, 0x51, 0x03, static_cast<unsigned char>(microsPerQuarter >> 16),
                          static_cast<unsigned char>(microsPerQuarter >> 8), static_cast<unsigned char>(microsPerQuarter)});
    }
    Track& end(std::uint32_t delta) { return ev(delta, {0xFF, 0x2F, 0x00}); }
};

// One second at 120 beats a minute and 480 ticks a beat: four piano notes of a quarter
// each, so every repetition starts with a note.
inline Bytes oneSecondTune()
{
    Track t;
    t.ev(0, {0xC0, 0x00});
    for (unsigned char note : {60, 64, 67, 72})
        t.ev(0, {0x90, note, 100}).ev(240, {0x80, note, 0}).ev(0, {0x90, note, 0});  // running status
    return smf(480, {t.end(0).bytes});
}

inline constexpr int kRate = 44100;

// A 16-bit stereo wave at the device's own rate, so the mixer passes its samples unchanged.
inline Bytes wave(const std::vector<std::int16_t>& frames)
{
    Bytes out{'R', 'I', 'F', 'F'};
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const std::uint32_t dataBytes = std::uint32_t(frames.size() * 4);
    le(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le(16, 4), le(1, 2), le(2, 2), le(kRate, 4), le(kRate * 4, 4), le(4, 2), le(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    le(dataBytes, 4);
    for (std::int16_t s : frames)
        le(std::uint16_t(s), 2), le(std::uint16_t(s), 2);
    return out;
}

// Never zero, never repeating within a sound: a restart shows as a jump.
inline std::vector<std::int16_t> ramp(int count)
{
    std::vector<std::int16_t> frames(count);
    for (int i = 0; i < count; ++i)
        frames[i] = std::int16_t(1000 + i % 20000);
    return frames;
}

// The samples the disk driver wrote: 16-bit, interleaved stereo, at kRate.
inline std::vector<std::int16_t> readCapture(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    Bytes raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

}  // namespace brikx::test
