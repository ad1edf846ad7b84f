#include "game/rules/replay.h"

#include <array>
#include <cstring>

namespace brikx::engine {

namespace {

constexpr unsigned char kMagic[8] = {'B', 'R', 'I', 'K', 'X', 'R', 'P', 'L'};
constexpr std::size_t kActionSize = 5;

void put(std::vector<unsigned char>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::uint64_t get(std::span<const unsigned char> bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint64_t(bytes[at + std::size_t(i)]) << (8 * i);
    return value;
}

std::array<std::uint32_t, 256> crcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

bool Replay::operator==(const Replay& o) const
{
    auto sameHandicap = [](const std::optional<Handicap>& a, const std::optional<Handicap>& b) {
        return a.has_value() == b.has_value() && (!a || (a->level == b->level && a->lines == b->lines));
    };
    if (seed != o.seed || drawsBefore != o.drawsBefore || twoPlayers != o.twoPlayers || players != o.players
        || !sameHandicap(handicap, o.handicap) || steps != o.steps || score[0] != o.score[0] || score[1] != o.score[1]
        || actions.size() != o.actions.size())
        return false;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i].step != o.actions[i].step || !(actions[i].action == o.actions[i].action))
            return false;
    return true;
}

std::uint32_t crc32(std::span<const unsigned char> bytes)
{
    static const std::array<std::uint32_t, 256> table = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<unsigned char> writeReplay(const Replay& r)
{
    std::vector<unsigned char> out(std::begin(kMagic), std::end(kMagic));
    out.reserve(kReplayHeaderSize + r.actions.size() * kActionSize + 4);
    put(out, kReplayVersion, 2);
    put(out, (r.twoPlayers ? 1u : 0u) | (r.handicap ? 2u : 0u), 1);
    put(out, std::uint8_t(r.players), 1);
    put(out, r.seed, 8);
    put(out, r.drawsBefore, 8);
    put(out, std::uint64_t(r.handicap ? r.handicap->level : 1), 1);
    put(out, std::uint64_t(r.handicap ? r.handicap->lines : 0), 1);
    put(out, std::uint64_t(r.steps), 8);
    put(out, std::uint64_t(r.score[0]), 8);
    put(out, std::uint64_t(r.score[1]), 8);
    put(out, r.actions.size(), 4);
    for (const ScriptedActions::Entry& e : r.actions) {
        put(out, std::uint64_t(e.step), 4);
        put(out, (e.action.player == PlayerId::Two ? 0x80u : 0u) | unsigned(e.action.key), 1);
    }
    put(out, crc32(out), 4);
    return out;
}

std::optional<Replay> readReplay(std::span<const unsigned char> bytes, std::string& error)
{
    auto damaged = [&](const char* what) {
        error = std::string("The replay is damaged: ") + what + '.';
        return std::nullopt;
    };
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "This is not a Brikx replay.";
        return std::nullopt;
    }
    if (bytes.size() < kReplayHeaderSize + 4)
        return damaged("it ends before its header does");
    const std::uint64_t version = get(bytes, 8, 2);
    if (version != kReplayVersion) {
        error = "This replay was made by another version of Brikx (replay version " + std::to_string(version) + ").";
        return std::nullopt;
    }
    const std::uint64_t count = get(bytes, 54, 4);
    if (count > kMaxReplayActions)
        return damaged("it says it holds more actions than any game has");
    const std::size_t expected = kReplayHeaderSize + std::size_t(count) * kActionSize + 4;
    if (bytes.size() < expected)
        return damaged("it ends before its last action");
    if (bytes.size() > expected)
        return damaged("something follows its end");
    if (crc32(bytes.first(expected - 4)) != get(bytes, expected - 4, 4))
        return damaged("its check sum does not match its contents");

    Replay r;
    const std::uint64_t flags = get(bytes, 10, 1);
    if (flags & ~3u)
        return damaged("unknown flags");
    r.twoPlayers = flags & 1;
    const std::uint64_t players = get(bytes, 11, 1);
    if (players > 3)
        return damaged("unknown players");
    r.players = ReplayPlayers(players);
    r.seed = get(bytes, 12, 8);
    r.drawsBefore = get(bytes, 20, 8);
    if (r.drawsBefore > kMaxReplayDraws)
        return damaged("its generator position is out of range");
    const int level = int(get(bytes, 28, 1));
    const int lines = int(get(bytes, 29, 1));
    if (level < kMinStartingLevel || level > kMaxStartingLevel || lines < kMinHandicapLines || lines > kMaxHandicapLines)
        return damaged("its handicap is out of range");
    if (flags & 2)
        r.handicap = Handicap{level, lines};
    else if (level != 1 || lines != 0)
        return damaged("a handicap without the handicap flag");
    r.steps = std::int64_t(get(bytes, 30, 8));
    if (r.steps < 0 || r.steps > kMaxReplaySteps)
        return damaged("its step count is out of range");
    r.score[0] = std::int64_t(get(bytes, 38, 8));
    r.score[1] = std::int64_t(get(bytes, 46, 8));
    r.actions.reserve(std::size_t(count));
    std::int64_t last = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kReplayHeaderSize + i * kActionSize;
        const auto step = std::int64_t(get(bytes, at, 4));
        const unsigned code = unsigned(get(bytes, at + 4, 1));
        if (step < last || step > r.steps)
            return damaged("an action's step is out of order");
        if ((code & 0x78) || (code & 7) > 5)
            return damaged("an unknown action");
        last = step;
        r.actions.push_back({step, GameAction{code & 0x80 ? PlayerId::Two : PlayerId::One, KeyAction(code & 7)}});
    }
    return r;
}

}  // namespace brikx::engine
