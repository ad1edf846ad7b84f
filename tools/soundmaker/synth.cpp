/*
 * Turns descriptions of tones and noise into samples and the samples into the bytes of a wave
 * file. Voices are summed into a buffer of fixed length, so their order does not matter and the
 * sum may pass 1 for a while. Scaling to the wanted peak comes after the last voice and before the
 * conversion to 16 bits, which clips whatever is still out of range.
 */
#include "tools/soundmaker/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brikx::sound {

namespace {

// Rises in a straight line from 0 to 1 during the attack, then falls by a factor of e every DECAY
// seconds: with 0.04 and 0.09 it is about 0.37 at 0.13 s. An attack of 0 skips the division, but
// decay must not be 0.
double envelope(double t, double attack, double decay)
{
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Lowest byte first, as RIFF wants: 22050 (0x5622) in four bytes is 22 56 00 00.
void putLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

Buffer silence(double seconds)
{
    return Buffer(static_cast<std::size_t>(std::lround(seconds * kSampleRate)), 0.0);
}

void addTone(Buffer& buffer, const Tone& tone)
{
    const auto first = static_cast<std::size_t>(std::lround(tone.start * kSampleRate));
    const auto count = static_cast<std::size_t>(std::lround(tone.length * kSampleRate));
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < buffer.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double frequency =
            tone.frequency * std::pow(tone.endFrequency / tone.frequency, t / tone.length);
        // The phase is summed step by step because the frequency changes with each sample;
        // computing it from the time alone would bend the glide. Both frequencies must be above 0
        // for the ratio to work.
        phase += 2 * std::numbers::pi * frequency / kSampleRate;
        double value = 0;
        for (int h = 0; h < tone.harmonics; ++h) {
            const int n = 2 * h + 1;
            // Keep below the Nyquist frequency: a harmonic above it would fold back as noise.
            if (frequency * n >= kSampleRate / 2.0)
                break;
            value += std::sin(phase * n) / n;
        }
        buffer[first + i] += tone.gain * value * envelope(t, tone.attack, tone.decay);
    }
}

void addNoise(Buffer& buffer, const Noise& noise)
{
    const auto first = static_cast<std::size_t>(std::lround(noise.start * kSampleRate));
    const auto count = static_cast<std::size_t>(std::lround(noise.length * kSampleRate));
    // The shifts below turn 0 into 0 for ever, so a seed of 0 is replaced.
    std::uint32_t state = noise.seed ? noise.seed : 1;
    // A state-variable filter; its band-pass output follows the moving centre smoothly.
    double low = 0;
    double band = 0;
    const double damping = 2.0 * (1.0 - std::clamp(noise.resonance, 0.0, 0.95));
    for (std::size_t i = 0; i < count && first + i < buffer.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double white = static_cast<double>(state) / 2147483648.0 - 1.0;
        const double centre = noise.lowHz * std::pow(noise.highHz / noise.lowHz, t / noise.length);
        // The cap at a sixth of the rate, 3675 Hz, keeps f at 2 * sin(pi / 6) = 1 or less, however
        // high the sweep goes.
        const double f = 2 * std::sin(std::numbers::pi * std::min(centre, kSampleRate / 6.0) / kSampleRate);
        // Order matters: low takes the previous band, high the new low, and band the new high.
        low += f * band;
        const double high = white - low - damping * band;
        band += f * high;
        buffer[first + i] += noise.gain * band * envelope(t, noise.attack, noise.decay);
    }
}

void finish(Buffer& buffer, double peak, double fade)
{
    double loudest = 0;
    for (double s : buffer)
        loudest = std::max(loudest, std::abs(s));
    // An all-silent buffer is left alone, as dividing by 0 would fill it with NaN.
    if (loudest > 0) {
        for (double& s : buffer)
            s *= peak / loudest;
    }
    const auto fadeCount = std::min(buffer.size(), static_cast<std::size_t>(std::lround(fade * kSampleRate)));
    // Runs backwards from the end: i = 0 makes the last sample exactly 0.
    for (std::size_t i = 0; i < fadeCount; ++i)
        buffer[buffer.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fadeCount);
}

std::vector<std::uint8_t> waveFile(const Buffer& buffer)
{
    const auto dataBytes = static_cast<std::uint32_t>(buffer.size() * 2);
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    // The size counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    putLE(out, 36 + dataBytes, 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, 1, 2);  // mono
    putLE(out, kSampleRate, 4);
    putLE(out, kSampleRate * 2, 4);  // bytes a second
    putLE(out, 2, 2);                // bytes a frame
    putLE(out, 16, 2);               // bits a sample
    putTag(out, "data");
    putLE(out, dataBytes, 4);
    for (double s : buffer) {
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767));
        putLE(out, static_cast<std::uint16_t>(value), 2);
    }
    return out;
}

}  // namespace brikx::sound
