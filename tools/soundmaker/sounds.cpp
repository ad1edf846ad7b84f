/*
 * Each effect starts as a silent buffer that fixes its length, has tones and noise added into it,
 * and ends with finish, which sets the level. The gains therefore matter only relative to each
 * other, and a new voice must go in before that last call.
 */
#include "tools/soundmaker/sounds.h"

namespace brikx::sound {

Buffer rowClear()
{
    // The last note starts at 0.05 * 3 = 0.15 s and lasts 0.45 s, so it ends at 0.60 s, just
    // inside the buffer. A longer run needs a longer buffer, or its tail is dropped.
    Buffer buffer = silence(0.62);
    // C, E, G and the octave above: a major arpeggio reads as a small reward.
    const double notes[4] = {523.25, 659.26, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        addTone(buffer, Tone{.start = 0.05 * i, .length = last ? 0.45 : 0.2, .frequency = notes[i],
                             .endFrequency = notes[i] * 1.004, .harmonics = 5, .attack = 0.003,
                             .decay = last ? 0.16 : 0.07, .gain = 0.32});
        // A sine an octave up gives each note a bell-like shine.
        addTone(buffer, Tone{.start = 0.05 * i, .length = last ? 0.45 : 0.2, .frequency = notes[i] * 2,
                             .endFrequency = notes[i] * 2, .harmonics = 1, .attack = 0.002,
                             .decay = last ? 0.12 : 0.05, .gain = 0.16});
    }
    addNoise(buffer, Noise{.start = 0, .length = 0.35, .lowHz = 700, .highHz = 5200, .resonance = 0.6,
                           .attack = 0.04, .decay = 0.09, .gain = 0.5, .seed = 20261215});
    finish(buffer, 0.7, 0.03);
    return buffer;
}

Buffer click()
{
    Buffer buffer = silence(0.07);
    addNoise(buffer, Noise{.start = 0, .length = 0.03, .lowHz = 3800, .highHz = 2600, .resonance = 0.7,
                           .attack = 0.0005, .decay = 0.006, .gain = 1.0, .seed = 31});
    addTone(buffer, Tone{.start = 0, .length = 0.05, .frequency = 1900, .endFrequency = 1500, .harmonics = 1,
                         .attack = 0.0005, .decay = 0.008, .gain = 0.35});
    // This longest voice ends at 0.06 s, which leaves 0.01 s of the buffer.
    addTone(buffer, Tone{.start = 0, .length = 0.06, .frequency = 190, .endFrequency = 120, .harmonics = 1,
                         .attack = 0.001, .decay = 0.015, .gain = 0.5});
    finish(buffer, 0.6, 0.01);
    return buffer;
}

}  // namespace brikx::sound
