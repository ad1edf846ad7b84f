// A small synthesiser for sound effects: voices are mixed into a mono buffer of samples in
// -1..1, which is then written as a 16-bit PCM wave file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brikx::sound {

inline constexpr int kSampleRate = 22050;

using Buffer = std::vector<double>;

// A buffer of SECONDS of silence.
Buffer silence(double seconds);

// Adds a tone starting at START seconds: FREQUENCY Hz gliding to END_FREQUENCY over its
// length, with HARMONICS odd harmonics of falling strength (1 is a sine, more sound hollow
// and bright like a square), an attack of ATTACK seconds and an exponential decay with time
// constant DECAY, cut at LENGTH seconds. Samples past the buffer are dropped.
struct Tone {
    double start = 0;
    double length = 0.1;
    double frequency = 440;
    double endFrequency = 440;
    int harmonics = 1;
    double attack = 0.002;
    double decay = 0.1;
    double gain = 0.5;
};
void addTone(Buffer& buffer, const Tone& tone);

// Adds noise through a band-pass filter whose centre moves from LOW_HZ to HIGH_HZ, shaped
// like a tone (attack, decay, length, gain). SEED makes it repeatable.
struct Noise {
    double start = 0;
    double length = 0.1;
    double lowHz = 1000;
    double highHz = 1000;
    double resonance = 0.5;  // 0 = wide band, towards 1 = narrow
    double attack = 0.001;
    double decay = 0.05;
    double gain = 0.5;
    std::uint32_t seed = 1;
};
void addNoise(Buffer& buffer, const Noise& noise);

// Scales the buffer so its loudest sample reaches PEAK, then fades the last FADE seconds to
// zero so the sound ends without a click.
void finish(Buffer& buffer, double peak, double fade);

// The buffer as a RIFF WAVE file: PCM, 16 bits, mono, kSampleRate.
std::vector<std::uint8_t> waveFile(const Buffer& buffer);

}  // namespace brikx::sound
