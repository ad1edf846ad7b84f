// Renders every one of the game's tunes through the real media player and sequencer into the
// sound device's disk driver twice, once as the game plays it and once from the system's full
// General MIDI soundfont alone, and prints per tune what the two renders differ by and what the
// music took of the program's memory:
//   - frames compared, the largest difference of one sample, and whether they are identical;
//   - the spectral difference: the energy of the difference of their short-time spectra
//     (2048-point Hann windows, half overlapping) against the energy of the full font's, in dB;
//   - "quiet": windows where the full font's render sounds (above -60 dB of full scale) but
//     the game's is more than 1 dB quieter or louder, so a note gone or changed shows;
//   - the heap the player and synthesiser held at most while the tune played, for each render.
// Each render runs in a process of its own, as the sequencer is one per program.
//
//   music_bench [--keep DIR]   DIR receives both renders of each tune (16-bit stereo raw at
//                              44100 Hz) and their spectrograms as PGM pictures
//   music_bench --render OUT TUNE   one render (used by the above)
//
// It is a measurement, never a test.
#include "media/mediaplayer.h"
#include "media/midifile.h"
#include "media/sequencer.h"

#include <QCoreApplication>
#include <QTimer>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr std::size_t kWindow = 2048;
constexpr double kTailSeconds = 3.0;  // of the synthesiser's release after the tune's end

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Plays TUNE once from its start, into OUT; prints the heap the music held at most, in bytes.
int render(const char* out, const char* tune)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out, 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as it renders
    int argc = 1;
    char name[] = "music_bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::size_t before = heapInUse();
    std::size_t peak = before;
    brikx::MediaPlayer player;
    player.setFileName(fs::absolute(tune).string());
    player.open();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, heapInUse()); });
    sampler.start(5);
    brikx::sequencer::waitUntilReady();
    QObject::connect(&player, &brikx::MediaPlayer::notified, [&] {
        // The disk driver goes on for the release of the last notes while the device is open.
        QTimer::singleShot(500, &app, &QCoreApplication::quit);
    });
    player.play();
    app.exec();
    player.close();
    std::printf("%zu\n", peak - before);
    return 0;
}

std::vector<std::int16_t> readRaw(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

// Renders TUNE in a child process, with SOUNDFONT as the only font when given; returns the
// samples from the first that sounds, and sets HEAP to what the child reported.
std::vector<std::int16_t> renderInChild(const char* self, const fs::path& tune, const fs::path& out,
                                        const std::string& soundfont, std::size_t& heap)
{
    const fs::path report = out.string() + ".heap";
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!soundfont.empty())
            setenv("SDL_SOUNDFONTS", soundfont.c_str(), 1);
        else
            unsetenv("SDL_SOUNDFONTS");
        // The disk driver announces itself on the error stream at every start.
        if (!std::freopen(report.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        execl(self, self, "--render", out.c_str(), tune.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream(report) >> heap;
    fs::remove(report);
    std::vector<std::int16_t> samples = readRaw(out);
    const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    // Whole frames: the first sounding sample may be a right channel's.
    samples.erase(samples.begin(), samples.begin() + ((first - samples.begin()) & ~std::ptrdiff_t(1)));
    return samples;
}

void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> x = 1;
            for (std::size_t k = 0; k < len / 2; ++k, x *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * x;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Magnitudes of the short-time spectrum of the mono mix, window by window.
std::vector<std::vector<double>> spectrum(const std::vector<std::int16_t>& s, std::size_t frames)
{
    std::vector<std::vector<double>> out;
    std::vector<std::complex<double>> buf(kWindow);
    for (std::size_t at = 0; at + kWindow <= frames; at += kWindow / 2) {
        for (std::size_t i = 0; i < kWindow; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(kWindow));
            buf[i] = hann * (s[2 * (at + i)] + s[2 * (at + i) + 1]) / 65536.0;
        }
        fft(buf);
        std::vector<double> mag(kWindow / 2);
        for (std::size_t k = 0; k < mag.size(); ++k)
            mag[k] = std::abs(buf[k]);
        out.push_back(std::move(mag));
    }
    return out;
}

// A spectrogram, time left to right and frequency upwards, in decibels from -100 to 0.
void writeSpectrogram(const fs::path& file, const std::vector<std::vector<double>>& spec)
{
    const std::size_t height = kWindow / 4;  // to 11 kHz
    std::ofstream out(file, std::ios::binary);
    out << "P5\n" << spec.size() << " " << height << "\n255\n";
    for (std::size_t row = 0; row < height; ++row)
        for (const auto& column : spec) {
            const double db = 20 * std::log10(column[height - 1 - row] / (kWindow / 4) + 1e-12);
            out.put(char(std::clamp(int((db + 100) * 2.55), 0, 255)));
        }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--render") == 0)
        return render(argv[2], argv[3]);
    const fs::path keep = argc == 3 && std::strcmp(argv[1], "--keep") == 0 ? fs::path(argv[2]) : fs::path();
    char pattern[] = "/tmp/brikx-music-XXXXXX";
    const fs::path work = keep.empty() ? fs::path(mkdtemp(pattern)) : keep;
    fs::create_directories(work);
    const std::string systemFont = "/usr/share/sounds/sf2/default-GM.sf2";
    std::printf("%-12s %9s %10s %9s %11s %6s %11s %11s\n", "tune", "seconds", "max diff", "identical", "spectral dB",
                "quiet", "heap game", "heap full");
    for (const char* name : {"intro", "credits", "orvel1", "orvel2", "orvel3", "orvel4"}) {
        const fs::path tune = fs::path(BRIKX_MIDI_DIR) / (std::string(name) + ".mid");
        std::ifstream in(tune, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
        const double seconds = double(brikx::midifile::endTime(bytes).value_or(0)) / 1e6;
        std::size_t heapGame = 0, heapFull = 0;
        const auto game = renderInChild(argv[0], tune, work / (std::string(name) + ".game.raw"), {}, heapGame);
        const auto full = renderInChild(argv[0], tune, work / (std::string(name) + ".full.raw"), systemFont, heapFull);
        const std::size_t frames = std::min({game.size() / 2, full.size() / 2, std::size_t((seconds + kTailSeconds) * kRate)});
        int maxDiff = 0;
        for (std::size_t i = 0; i < frames * 2; ++i)
            maxDiff = std::max(maxDiff, std::abs(int(game[i]) - int(full[i])));
        const auto specGame = spectrum(game, frames), specFull = spectrum(full, frames);
        double diffEnergy = 0, fullEnergy = 0;
        int quiet = 0;
        for (std::size_t w = 0; w < specFull.size(); ++w) {
            double a = 0, b = 0;
            for (std::size_t k = 0; k < specFull[w].size(); ++k) {
                diffEnergy += std::pow(specGame[w][k] - specFull[w][k], 2);
                a += specGame[w][k] * specGame[w][k];
                b += specFull[w][k] * specFull[w][k];
            }
            fullEnergy += b;
            const double loud = 10 * std::log10(b / (kWindow * kWindow / 16.0) + 1e-30);
            if (loud > -60 && std::abs(10 * std::log10((a + 1e-30) / (b + 1e-30))) > 1)
                ++quiet;
        }
        const double spectralDb = diffEnergy == 0 ? -INFINITY : 10 * std::log10(diffEnergy / fullEnergy);
        std::printf("%-12s %9.1f %10d %9s %11.1f %6d %9.1f MB %9.1f MB\n", name, double(frames) / kRate, maxDiff,
                    maxDiff == 0 && frames > 0 ? "yes" : "no", spectralDb, quiet, double(heapGame) / 1e6,
                    double(heapFull) / 1e6);
        if (!keep.empty()) {
            writeSpectrogram(work / (std::string(name) + ".game.pgm"), specGame);
            writeSpectrogram(work / (std::string(name) + ".full.pgm"), specFull);
        }
    }
    if (keep.empty())
        fs::remove_all(work);
    return 0;
}
