#include "media/midifile.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace brikx::midifile {

namespace {

// Chunk layout: a four-letter type, a big-endian 32-bit length, then the data.
constexpr std::size_t kChunkHeader = 8;
// Header chunk data: format (16 bits), number of tracks (16), division (16).
constexpr std::size_t kHeaderData = 6;
constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 bpm
constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kMetaEndOfTrack = 0x2F;
constexpr unsigned char kMetaTempo = 0x51;
constexpr unsigned char kBankSelect = 0;
constexpr std::size_t kDrumChannel = 9;
constexpr int kDrumBank = 128;

std::uint32_t be32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// What a file's tracks say, gathered track by track.
struct Events {
    std::map<std::uint64_t, std::uint32_t> tempos;  // by tick
    std::array<std::uint64_t, 16> firstNote;        // tick of each channel's first note
    std::array<std::uint64_t, 16> firstProgram;     // tick of each channel's first program change
    std::array<int, 16> bank{};                     // each channel's bank, as last selected
    std::set<std::tuple<int, int, int>> chosen;     // (channel, bank, program) of program changes
    // Bank selects, program changes and sounding notes, in the order the tracks hold them;
    // gathered only when asked for.
    bool wantTimeline = false;
    struct Event {
        std::uint64_t tick;
        int kind;  // in the order events of one tick take effect: 0 bank, 1 program, 2 note
        unsigned channel;
        int a, b;
    };
    std::vector<Event> timeline;

    Events()
    {
        firstNote.fill(kNever);
        firstProgram.fill(kNever);
    }
};

// Reads one track's events; only the ticks, the tempo events, and where notes and program
// changes begin matter here.
class TrackReader {
public:
    explicit TrackReader(std::span<const unsigned char> data) : m_data(data) {}

    // Ticks from the track's start to its end-of-track event (or its last complete event).
    std::uint64_t read(Events& events)
    {
        std::uint64_t tick = 0;
        std::uint64_t lastComplete = 0;
        unsigned char running = 0;
        while (m_pos < m_data.size()) {
            std::uint32_t delta;
            if (!readVarLen(delta))
                break;
            tick += delta;
            unsigned char status;
            if (!peek(status))
                break;
            if (status & 0x80)
                ++m_pos;
            else if (running)
                status = running;  // running status: the data byte stays for the event
            else
                break;
            if (status == kMeta) {
                unsigned char type;
                std::uint32_t length;
                if (!take(type) || !readVarLen(length) || !has(length))
                    break;
                if (type == kMetaTempo && length >= 3) {
                    const unsigned char* p = m_data.data() + m_pos;
                    events.tempos[tick] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
                }
                m_pos += length;
                running = 0;  // meta events cancel running status
                if (type == kMetaEndOfTrack)
                    return tick;
            } else if (status == 0xF0 || status == 0xF7) {
                std::uint32_t length;
                if (!readVarLen(length) || !has(length))
                    break;
                m_pos += length;
                running = 0;
            } else if (status >= 0xF0) {
                break;  // other system messages have no place in a file
            } else {
                running = status;
                const std::size_t dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2;
                if (!has(dataBytes))
                    break;
                const unsigned channel = status & 0x0F;
                const bool noteOn = (status & 0xF0) == 0x90 && m_data[m_pos + 1] != 0;
                if (noteOn) {
                    events.firstNote[channel] = std::min(events.firstNote[channel], tick);
                    if (events.wantTimeline)
                        events.timeline.push_back({tick, 2, channel, m_data[m_pos] & 0x7F, m_data[m_pos + 1] & 0x7F});
                } else if ((status & 0xF0) == 0xC0) {
                    events.firstProgram[channel] = std::min(events.firstProgram[channel], tick);
                    events.chosen.emplace(int(channel), events.bank[channel], m_data[m_pos] & 0x7F);
                    if (events.wantTimeline)
                        events.timeline.push_back({tick, 1, channel, m_data[m_pos] & 0x7F, 0});
                } else if ((status & 0xF0) == 0xB0 && m_data[m_pos] == kBankSelect) {
                    events.bank[channel] = m_data[m_pos + 1] & 0x7F;
                    if (events.wantTimeline)
                        events.timeline.push_back({tick, 0, channel, m_data[m_pos + 1] & 0x7F, 0});
                }
                m_pos += dataBytes;
            }
            lastComplete = tick;
        }
        return lastComplete;
    }

private:
    bool has(std::size_t n) const { return m_data.size() - m_pos >= n; }
    bool peek(unsigned char& c) const
    {
        if (!has(1))
            return false;
        c = m_data[m_pos];
        return true;
    }
    bool take(unsigned char& c)
    {
        if (!peek(c))
            return false;
        ++m_pos;
        return true;
    }
    // A variable-length quantity: seven bits a byte, high bit set on all but the last, at
    // most four bytes.
    bool readVarLen(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned char c;
            if (!take(c))
                return false;
            value = (value << 7) | (c & 0x7F);
            if (!(c & 0x80))
                return true;
        }
        return false;
    }

    std::span<const unsigned char> m_data;
    std::size_t m_pos = 0;
};

}  // namespace

bool hasHeader(std::span<const unsigned char> bytes)
{
    return bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "MThd");
}

namespace {

// Reads every track of a file with a header: the ticks at which the last one ends, or
// nothing when the header is missing or short.
std::optional<std::uint64_t> readTracks(std::span<const unsigned char> bytes, Events& events)
{
    if (!hasHeader(bytes) || bytes.size() < kChunkHeader + kHeaderData)
        return std::nullopt;
    const std::uint32_t headerLength = be32(bytes.data() + 4);
    if (headerLength < kHeaderData)
        return std::nullopt;
    std::uint64_t endTick = 0;
    std::size_t pos = std::size_t(std::min<std::uint64_t>(std::uint64_t(kChunkHeader) + headerLength, bytes.size()));
    while (bytes.size() - pos >= kChunkHeader) {
        const std::uint32_t length = be32(bytes.data() + pos + 4);
        const std::size_t available = std::min<std::size_t>(length, bytes.size() - pos - kChunkHeader);
        if (std::equal(bytes.begin() + pos, bytes.begin() + pos + 4, "MTrk")) {
            TrackReader track(bytes.subspan(pos + kChunkHeader, available));
            endTick = std::max(endTick, track.read(events));
        }
        pos += kChunkHeader + available;
    }
    return endTick;
}

}  // namespace

std::optional<std::uint64_t> endTime(std::span<const unsigned char> bytes)
{
    Events events;
    const auto end = readTracks(bytes, events);
    if (!end)
        return std::nullopt;
    const std::uint64_t endTick = *end;
    const unsigned char* h = bytes.data() + kChunkHeader;
    const std::uint16_t division = std::uint16_t((h[4] << 8) | h[5]);
    if (division == 0 || (division & 0x8000 && (division & 0xFF) == 0))
        return std::nullopt;

    if (division & 0x8000) {
        // SMPTE: the high byte is the negated frame rate (-29 means 29.97 frames a second),
        // the low byte the ticks a frame.
        const int frames = -static_cast<signed char>(division >> 8);
        const unsigned ticksPerFrame = division & 0xFF;
        const double rate = frames == 29 ? 29.97 : frames;
        if (rate <= 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(endTick * 1e6 / (rate * ticksPerFrame) + 0.5);
    }

    // Sum the time of each stretch of constant tempo up to the end tick.
    double micros = 0;
    std::uint64_t tick = 0;
    std::uint32_t tempo = kDefaultTempo;
    for (const auto& [at, value] : events.tempos) {
        if (at >= endTick)
            break;
        micros += double(at - tick) * tempo / division;
        tick = at;
        tempo = value;
    }
    micros += double(endTick - tick) * tempo / division;
    return static_cast<std::uint64_t>(micros + 0.5);
}

std::bitset<16> channelsOnDefaultProgram(std::span<const unsigned char> bytes)
{
    Events events;
    std::bitset<16> channels;
    if (!readTracks(bytes, events))
        return channels;
    for (std::size_t c = 0; c < 16; ++c)
        channels[c] = events.firstNote[c] != kNever && events.firstNote[c] < events.firstProgram[c];
    return channels;
}

std::set<std::pair<int, int>> instrumentsPlayed(std::span<const unsigned char> bytes)
{
    Events events;
    std::set<std::pair<int, int>> played;
    if (!readTracks(bytes, events))
        return played;
    const auto bankOf = [](std::size_t channel, int selected) { return channel == kDrumChannel ? kDrumBank : selected; };
    for (const auto& [channel, bank, program] : events.chosen)
        if (events.firstNote[std::size_t(channel)] != kNever)
            played.emplace(bankOf(std::size_t(channel), bank), program);
    for (std::size_t c = 0; c < 16; ++c)
        if (events.firstNote[c] != kNever && events.firstNote[c] < events.firstProgram[c])
            played.emplace(bankOf(c, 0), 0);
    return played;
}

std::set<Note> notesPlayed(std::span<const unsigned char> bytes)
{
    Events events;
    events.wantTimeline = true;
    std::set<Note> notes;
    if (!readTracks(bytes, events))
        return notes;
    // Over all tracks by tick; within a tick, banks before programs before notes, as
    // channelsOnDefaultProgram counts a program change at a note's own tick as before it.
    std::stable_sort(events.timeline.begin(), events.timeline.end(), [](const auto& x, const auto& y) {
        return std::tie(x.tick, x.kind) < std::tie(y.tick, y.kind);
    });
    std::array<int, 16> bank{};
    std::array<std::pair<int, int>, 16> instrument;  // (bank, program) each channel plays
    for (std::size_t c = 0; c < 16; ++c)
        instrument[c] = {c == kDrumChannel ? kDrumBank : 0, 0};
    for (const auto& e : events.timeline) {
        if (e.kind == 0)
            bank[e.channel] = e.a;
        else if (e.kind == 1)
            instrument[e.channel] = {e.channel == kDrumChannel ? kDrumBank : bank[e.channel], e.a};
        else
            notes.insert({instrument[e.channel].first, instrument[e.channel].second, e.a, e.b});
    }
    return notes;
}

}  // namespace brikx::midifile
