/*
 * Turns a recorded game into the replay file's bytes and back again. The writer appends the fields
 * in file order and ends with a check sum over all it has appended; the reader works by fixed
 * offsets, so a change to the order or width of a field must be made on both sides. Reading goes
 * in stages that rely on each other: lengths first, then the check sum, then the ranges and order
 * of the fields, and the result is built last. Network frames stay in their file form in memory,
 * so both directions copy them as one block.
 */
#include "game/rules/replay.h"

#include <array>
#include <cstring>

namespace brikx::engine {

namespace {

// Single characters rather than a string literal, so sizeof gives 8 with no closing zero for the
// copy and the comparison below.
constexpr unsigned char kMagic[8] = {'B', 'R', 'I', 'K', 'X', 'R', 'P', 'L'};
constexpr std::size_t kActionSize = 5;

// Lowest byte first: 300 in two bytes gives 0x2c, 0x01. Bits above BYTES are dropped without
// notice, so the value must fit. A negative score cast to 64 bits keeps its two's complement form:
// -1 becomes eight bytes of 0xff.
void put(std::vector<unsigned char>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Does no bounds check: the caller must know that AT + SIZE lies within BYTES. Each byte is
// widened before the shift, since a shift by 32 or more would not be defined on a plain int.
std::uint64_t get(std::span<const unsigned char> bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint64_t(bytes[at + std::size_t(i)]) << (8 * i);
    return value;
}

// Entry n is what eight shifts make of the byte n, with the polynomial in its bit-reversed form.
// For n = 128, seven shifts bring the set bit down to 1 and the eighth gives 0xEDB88320.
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

void ReplayFrames::push(std::int64_t step, std::uint32_t actionsBefore, std::span<const unsigned char> bytes)
{
    // Taken before anything is appended, so it is the offset where the new record starts, as
    // back() needs.
    m_last = m_records.size();
    put(m_records, std::uint64_t(step), 4);
    put(m_records, actionsBefore, 4);
    put(m_records, bytes.size(), 1);
    m_records.insert(m_records.end(), bytes.begin(), bytes.end());
    ++m_count;
}

// COUNT is taken as given, and the walk goes by the length bytes alone, so RECORDS must already be
// whole records, as readReplay has established.
void ReplayFrames::adopt(std::vector<unsigned char> records, std::size_t count)
{
    m_records = std::move(records);
    m_count = count;
    m_last = 0;
    // A frame's bytes start 9 after its record (step 4, actions 4, length 1). With frames of 1 and
    // 2 bytes the second record starts at 10 and its bytes at 19; 19 - 9 gives 10 for m_last.
    for (Walk walk(*this); !walk.done(); walk.next())
        m_last = std::size_t(walk.frame().bytes.data() - m_records.data()) - 9;
}

ReplayFrames::Frame ReplayFrames::frameAt(std::size_t at) const
{
    const std::span<const unsigned char> records(m_records);
    return Frame{std::int64_t(get(records, at, 4)), std::uint32_t(get(records, at + 4, 4)),
                 records.subspan(at + 9, records[at + 8])};
}

bool Replay::operator==(const Replay& o) const
{
    auto sameHandicap = [](const std::optional<Handicap>& a, const std::optional<Handicap>& b) {
        // Two absent handicaps are equal; the values are looked at only once both are known to be
        // present.
        return a.has_value() == b.has_value() && (!a || (a->level == b->level && a->lines == b->lines));
    };
    // The action counts are compared here so that the loop below can index both lists.
    if (seed != o.seed || drawsBefore != o.drawsBefore || twoPlayers != o.twoPlayers || players != o.players
        || !sameHandicap(handicap, o.handicap) || steps != o.steps || score[0] != o.score[0] || score[1] != o.score[1]
        || actions.size() != o.actions.size() || side != o.side || frames != o.frames)
        return false;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i].step != o.actions[i].step || !(actions[i].action == o.actions[i].action))
            return false;
    return true;
}

std::uint32_t crc32(std::span<const unsigned char> bytes)
{
    // Built on the first call and kept for later ones.
    static const std::array<std::uint32_t, 256> table = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<unsigned char> writeReplay(const Replay& r)
{
    std::vector<unsigned char> out(std::begin(kMagic), std::end(kMagic));
    // The whole file's size, so the appends below need no further allocation; the 5 is the side
    // and the frame count, the 4 the check sum.
    out.reserve(kReplayHeaderSize + r.actions.size() * kActionSize + 5 + r.frames.records().size() + 4);
    put(out, kReplayVersion, 2);
    put(out, (r.twoPlayers ? 1u : 0u) | (r.handicap ? 2u : 0u), 1);
    put(out, std::uint8_t(r.players), 1);
    put(out, r.seed, 8);
    put(out, r.drawsBefore, 8);
    // Without a handicap these must be 1 and 0: the reader refuses other values when the flag is
    // clear.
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
    put(out, r.side, 1);
    put(out, r.frames.size(), 4);
    out.insert(out.end(), r.frames.records().begin(), r.frames.records().end());
    // The sum is computed before put appends to OUT, so it covers everything but itself.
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
    // From here on every header field can be read, and a check sum has room behind it.
    if (bytes.size() < kReplayHeaderSize + 4)
        return damaged("it ends before its header does");
    // Looked at before the check sum, whose place depends on the version, so an unknown version
    // gets its own message.
    const std::uint64_t version = get(bytes, 8, 2);
    if (version != 1 && version != kReplayVersion) {
        error = "This replay was made by another version of Brikx (replay version " + std::to_string(version) + ").";
        return std::nullopt;
    }
    const std::uint64_t count = get(bytes, 54, 4);
    // Bounding the count first keeps the multiplication below small: at most 50,000,058 bytes.
    if (count > kMaxReplayActions)
        return damaged("it says it holds more actions than any game has");
    const std::size_t actionsEnd = kReplayHeaderSize + std::size_t(count) * kActionSize;
    if (bytes.size() < actionsEnd + 4)
        return damaged("it ends before its last action");
    // Where the check sum stands: after the actions, or after the network section, whose frames
    // are walked here by their lengths alone (their fields are read once the sum is right).
    std::size_t end = actionsEnd;
    std::uint64_t frames = 0;
    if (version == 2) {
        if (bytes.size() - actionsEnd < 5 + 4)
            return damaged("it ends before its network section");
        frames = get(bytes, actionsEnd + 1, 4);
        if (frames > kMaxReplayFrames)
            return damaged("it says it holds more network frames than any match has");
        end = actionsEnd + 5;
        for (std::uint64_t i = 0; i < frames; ++i) {
            // On each pass at least 4 bytes are left after END, so these subtractions cannot wrap
            // below zero. The length check below keeps that true for the next pass.
            if (bytes.size() - end < 9 + 4)
                return damaged("it ends before its last network frame");
            const std::size_t length = std::size_t(get(bytes, end + 8, 1));
            if (length < 1 || length > kMaxReplayFrameSize)
                return damaged("a network frame's length is out of range");
            if (bytes.size() - end - 9 < length + 4)
                return damaged("it ends before its last network frame");
            end += 9 + length;
        }
    }
    if (bytes.size() > end + 4)
        return damaged("something follows its end");
    if (crc32(bytes.first(end)) != get(bytes, end, 4))
        return damaged("its check sum does not match its contents");

    // Every field is checked here, on the file's own bytes, before anything is allocated.
    const std::uint64_t flags = get(bytes, 10, 1);
    if (flags & ~3u)
        return damaged("unknown flags");
    const std::uint64_t players = get(bytes, 11, 1);
    if (players > 3)
        return damaged("unknown players");
    const std::uint64_t drawsBefore = get(bytes, 20, 8);
    if (drawsBefore > kMaxReplayDraws)
        return damaged("its generator position is out of range");
    const int level = int(get(bytes, 28, 1));
    const int lines = int(get(bytes, 29, 1));
    if (level < kMinStartingLevel || level > kMaxStartingLevel || lines < kMinHandicapLines || lines > kMaxHandicapLines)
        return damaged("its handicap is out of range");
    if (!(flags & 2) && (level != 1 || lines != 0))
        return damaged("a handicap without the handicap flag");
    const auto steps = std::int64_t(get(bytes, 30, 8));
    if (steps < 0 || steps > kMaxReplaySteps)
        return damaged("its step count is out of range");
    auto actionStep = [&](std::size_t i) { return std::int64_t(get(bytes, kReplayHeaderSize + i * kActionSize, 4)); };
    std::int64_t last = 0;
    int inStep = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t step = actionStep(i);
        const unsigned code = unsigned(get(bytes, kReplayHeaderSize + i * kActionSize + 4, 1));
        // Also proves that the steps never decrease, which the check of the frames' places relies
        // on.
        if (step < last || step > steps)
            return damaged("an action's step is out of order");
        if ((code & 0x78) || (code & 7) > 5)
            return damaged("an unknown action");
        // Counts both players' actions together and starts again when the step changes: steps 3,
        // 3, 4 count 1, 2, 1.
        inStep = i > 0 && step == last ? inStep + 1 : 1;
        if (inStep > kMaxReplayActionsPerStep)
            return damaged("it holds more actions in one step than any game takes");
        last = step;
    }
    std::uint8_t side = 0;
    if (version == 2) {
        side = std::uint8_t(get(bytes, actionsEnd, 1));
        if (side > 1)
            return damaged("an unknown network side");
        if (frames > 0 && players != std::uint64_t(ReplayPlayers::Network))
            return damaged("network frames in a game that was not a network match");
        // What arrived from the other machine, in order; its lengths were checked above.
        std::size_t at = actionsEnd + 5;
        std::int64_t lastStep = 0;
        std::uint64_t lastActions = 0;
        for (std::uint64_t i = 0; i < frames; ++i) {
            const auto step = std::int64_t(get(bytes, at, 4));
            const std::uint64_t before = get(bytes, at + 4, 4);
            if (step < lastStep || step > steps)
                return damaged("a network frame's step is out of order");
            // The actions before it fell in its step or earlier, the ones after it in its step or later.
            if (before < lastActions || before > count || (before > 0 && actionStep(std::size_t(before) - 1) > step)
                || (before < count && actionStep(std::size_t(before)) < step))
                return damaged("a network frame's place among the actions is out of order");
            at += 9 + std::size_t(get(bytes, at + 8, 1));
            lastStep = step;
            lastActions = before;
        }
    }

    Replay r;
    r.twoPlayers = flags & 1;
    r.players = ReplayPlayers(players);
    r.seed = get(bytes, 12, 8);
    r.drawsBefore = drawsBefore;
    if (flags & 2)
        r.handicap = Handicap{level, lines};
    r.steps = steps;
    // Any 64-bit pattern is a valid score, so there is no range to check.
    r.score[0] = std::int64_t(get(bytes, 38, 8));
    r.score[1] = std::int64_t(get(bytes, 46, 8));
    r.actions.resize(std::size_t(count));
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned code = unsigned(get(bytes, kReplayHeaderSize + i * kActionSize + 4, 1));
        r.actions[i] = {actionStep(i), GameAction{code & 0x80 ? PlayerId::Two : PlayerId::One, KeyAction(code & 7)}};
    }
    r.side = side;
    // Version 1 always has no frames here, and its END lies before actionsEnd + 5, so the range
    // must not be formed for it.
    if (frames > 0)
        r.frames.adopt(std::vector<unsigned char>(bytes.begin() + std::ptrdiff_t(actionsEnd + 5),
                                                  bytes.begin() + std::ptrdiff_t(end)),
                       std::size_t(frames));
    return r;
}

}  // namespace brikx::engine
