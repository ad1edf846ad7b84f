#include "game/net/protocol.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace brikx::net {
namespace {

std::vector<Message> oneOfEach()
{
    Well well;
    well.flags = Well::kLanded | Well::kRowsRemoved;
    well.rowsRemoved = 2;
    well.rubbleReceived = 3;
    well.rows[20] = 0x3FF;
    well.rows[19] = 0x1EF;
    return {ourHello(Role::Joiner),
            Refuse{RefuseReason::Rules, 7},
            Start{0x0123456789ABCDEFull, 42, true, 14, 19},
            Piece{10, 21, 4, 'g', 'a'},
            well,
            Counters{4000000000u, 123456, 15},
            Rubble{255},
            Level{15, 20},
            Topped{},
            Pause{},
            Continue{},
            GameOver{Role::Joiner, Ending::Left},
            Leave{},
            Heartbeat{}};
}

std::string frame(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

std::vector<Message> readAll(const std::string& bytes, FrameReader& reader)
{
    std::vector<Message> out;
    reader.feed(bytes);
    while (auto m = reader.next())
        out.push_back(*m);
    return out;
}

// The bytes come from the layout in protocol.h, written out by hand.
TEST(ProtocolTest, KnownFramesHaveTheDocumentedBytes)
{
    EXPECT_EQ(encode(ourHello(Role::Host)),
              frame({15, 0, 0x01, 'B', 'R', 'K', 'X', 2, 0, 10, 20, 20, 0xE8, 0x03, 70, 15, 0}));
    EXPECT_EQ(encode(Piece{5, 0, 1, 'c', 'f'}), frame({6, 0, 0x10, 5, 0, 1, 'c', 'f'}));
    EXPECT_EQ(encode(Level{2, 930}), frame({4, 0, 0x14, 2, 0xA2, 0x03}));
    EXPECT_EQ(encode(Heartbeat{}), frame({1, 0, 0x30}));
    EXPECT_EQ(encode(GameOver{Role::Host, Ending::Topped}), frame({3, 0, 0x22, 0, 0}));
    const std::string well = encode(Well{});
    EXPECT_EQ(well.size(), 2u + 1 + 45);
    EXPECT_EQ(well.substr(0, 3), frame({46, 0, 0x11}));
}

TEST(ProtocolTest, EveryMessageComesBackWholeFromOneStreamAndByteByByte)
{
    const std::vector<Message> messages = oneOfEach();
    std::string stream;
    for (const Message& m : messages)
        stream += encode(m);

    FrameReader whole;
    EXPECT_EQ(readAll(stream, whole), messages);

    FrameReader trickle;
    std::vector<Message> got;
    for (char c : stream) {
        ASSERT_EQ(trickle.feed(std::string_view(&c, 1)), FrameReader::Status::Ok);
        while (auto m = trickle.next())
            got.push_back(*m);
    }
    EXPECT_EQ(got, messages);
    EXPECT_EQ(trickle.buffered(), 0u);
}

TEST(ProtocolTest, AFrameCutShortGivesNothingAndFailsNothing)
{
    for (const Message& m : oneOfEach()) {
        const std::string bytes = encode(m);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            FrameReader reader;
            EXPECT_TRUE(readAll(bytes.substr(0, n), reader).empty());
            EXPECT_FALSE(reader.failed()) << "type " << int(typeOf(m)) << " cut at " << n;
        }
    }
}

TEST(ProtocolTest, MalformedFramesFailTheReaderForGood)
{
    struct Case {
        const char* field;
        std::string bytes;
    } cases[] = {
        {"length zero", frame({0, 0, 0x30})},
        {"length past the longest frame", frame({0xFF, 0xFF})},
        {"unknown type", frame({1, 0, 0x7F})},
        {"heartbeat with a body", frame({2, 0, 0x30, 0})},
        {"hello magic", frame({15, 0, 0x01, 'B', 'R', 'K', 'Y', 1, 0, 10, 20, 20, 0xE8, 3, 70, 15, 0})},
        {"hello role", frame({15, 0, 0x01, 'B', 'R', 'K', 'X', 1, 0, 10, 20, 20, 0xE8, 3, 70, 15, 2})},
        {"piece letter", frame({6, 0, 0x10, 5, 0, 1, 'h', 'a'})},
        {"piece rotation", frame({6, 0, 0x10, 5, 0, 0, 'a', 'a'})},
        {"piece column", frame({6, 0, 0x10, 12, 0, 1, 'a', 'a'})},
        {"level interval", frame({4, 0, 0x14, 2, 5, 0})},
        {"rubble of none", frame({2, 0, 0x13, 0})},
        {"game over winner", frame({3, 0, 0x22, 2, 0})},
        {"start handicap level", frame({20, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 15, 0})},
    };
    for (const Case& c : cases) {
        FrameReader reader;
        EXPECT_TRUE(readAll(c.bytes + encode(Heartbeat{}), reader).empty()) << c.field;
        EXPECT_TRUE(reader.failed()) << c.field;
        EXPECT_FALSE(reader.error().empty()) << c.field;
        EXPECT_TRUE(readAll(encode(Heartbeat{}), reader).empty()) << c.field << ": stays failed";
    }

    Well well;
    std::string bytes = encode(well);
    bytes[3 + 3 + 2 * 20 + 1] = 0x04;  // bit 10 of row 20: a cell past the right wall
    FrameReader reader;
    EXPECT_TRUE(readAll(bytes, reader).empty());
    EXPECT_TRUE(reader.failed());
}

TEST(ProtocolTest, RandomBytesNeverHoldMoreThanTheCap)
{
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int round = 0; round < 200; ++round) {
        FrameReader reader;
        for (int chunk = 0; chunk < 50 && !reader.failed(); ++chunk) {
            std::string bytes(random() % 300, '\0');
            for (char& c : bytes)
                c = char(random());
            reader.feed(bytes);
            while (reader.next()) {
            }
            ASSERT_LE(reader.buffered(), kMaxFrame + 2) << "seed " << seed;
        }
    }
}

TEST(ProtocolTest, ConversationKeepsTheOrderOfAMatch)
{
    const Message hostHello = ourHello(Role::Host);
    const Message joinerHello = ourHello(Role::Joiner);
    struct Case {
        const char* what;
        Role self;
        std::vector<Message> sequence;
        bool lastAccepted;
        bool hostSentStart = true;  // for a host: after the first message
    } cases[] = {
        {"a joiner's whole match", Role::Joiner,
         {hostHello, Heartbeat{}, Start{}, Piece{}, Well{}, Counters{}, Rubble{}, Level{}, Pause{}, Continue{},
          GameOver{}},
         true},
        {"a host's whole match", Role::Host, {joinerHello, Piece{}, Well{}, Counters{}, Topped{}, Leave{}}, true},
        {"game frame before the hello", Role::Host, {Piece{}}, false},
        {"a second hello", Role::Host, {joinerHello, joinerHello}, false},
        {"a hello from the own side", Role::Host, {hostHello}, false},
        {"start from the joiner", Role::Host, {joinerHello, Start{}}, false},
        {"piece before the start", Role::Joiner, {hostHello, Piece{}}, false},
        {"rubble from the joiner", Role::Host, {joinerHello, Rubble{}}, false},
        {"topped from the host", Role::Joiner, {hostHello, Start{}, Topped{}}, false},
        {"game over from the joiner", Role::Host, {joinerHello, GameOver{}}, false},
        {"a second start", Role::Joiner, {hostHello, Start{}, Start{}}, false},
        {"piece after the game over", Role::Joiner, {hostHello, Start{}, GameOver{}, Piece{}}, false},
        {"heartbeat after the game over", Role::Joiner, {hostHello, Start{}, GameOver{}, Heartbeat{}}, true},
        {"refusal instead of a hello", Role::Joiner, {Refuse{}}, true},
        {"a joiner's piece before the host's start", Role::Host, {joinerHello, Piece{}}, false, false},
    };
    for (const Case& c : cases) {
        Conversation conversation(c.self);
        for (std::size_t i = 0; i + 1 < c.sequence.size(); ++i)
        {
            ASSERT_TRUE(conversation.accept(c.sequence[i])) << c.what << ", message " << i << ": " << conversation.error();
            if (i == 0 && c.hostSentStart)
                conversation.startSent();
        }
        EXPECT_EQ(conversation.accept(c.sequence.back()), c.lastAccepted) << c.what;
    }
}

TEST(ProtocolTest, HellosOfAnotherVersionOrOtherRulesAreRefused)
{
    Hello theirs = ourHello(Role::Joiner);
    EXPECT_EQ(mismatch(ourHello(Role::Host), theirs), std::nullopt);
    theirs.version = kProtocolVersion + 1;
    EXPECT_EQ(mismatch(ourHello(Role::Host), theirs), RefuseReason::Version);
    theirs = ourHello(Role::Joiner);
    theirs.rules.linesPerLevel = 10;
    EXPECT_EQ(mismatch(ourHello(Role::Host), theirs), RefuseReason::Rules);
}

TEST(ProtocolTest, DiscoveryDatagrams)
{
    const std::string query = encodeQuery(0x0102030405060708ull);
    ASSERT_EQ(query.size(), kQuerySize);
    EXPECT_EQ(query.substr(0, 18), std::string("BRKXFIND\x02\x00\x08\x07\x06\x05\x04\x03\x02\x01", 18));
    EXPECT_EQ(query.substr(18), std::string(34, '\0'));
    EXPECT_EQ(readQuery(query), 0x0102030405060708ull);
    EXPECT_EQ(readQuery(query + "x"), std::nullopt);
    EXPECT_EQ(readQuery(query.substr(0, 10)), std::nullopt);  // a version-1 query
    std::string otherVersion = query;
    otherVersion[8] = 3;
    EXPECT_EQ(readQuery(otherVersion), std::nullopt);

    const Announce a{kProtocolVersion, 24690, 0x1122334455667788ull, "desk"};
    const std::string answer = encodeAnnounce(a);
    EXPECT_EQ(answer.substr(8, 12), std::string("\x02\x00\x72\x60\x88\x77\x66\x55\x44\x33\x22\x11", 12));
    EXPECT_EQ(decodeAnnounce(answer), a);
    // A name is cut to its limit and what is not printable is replaced before it leaves; the
    // longest answer is no longer than the query it answers.
    const Announce wild{kProtocolVersion, 1, 7, std::string("a\nb") + std::string(40, 'x')};
    const std::string longest = encodeAnnounce(wild);
    EXPECT_EQ(longest.size(), kMaxAnnounceSize);
    EXPECT_LE(longest.size(), query.size());
    const auto sent = decodeAnnounce(longest);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->name, "a?b" + std::string(29, 'x'));

    std::string hostile = encodeAnnounce(a);
    hostile.back() = '\x1b';
    EXPECT_EQ(decodeAnnounce(hostile), std::nullopt);
    EXPECT_EQ(decodeAnnounce(encodeAnnounce(a) + std::string(40, 'y')), std::nullopt);
    EXPECT_EQ(decodeAnnounce(query), std::nullopt);
    EXPECT_EQ(decodeAnnounce(encodeAnnounce(Announce{kProtocolVersion, 0, 1, ""})), std::nullopt);
}

// Pauses and continues as a person gives them pass; a flood faster than any person is caught
// within a handful of frames, whatever its length.
TEST(ProtocolTest, PauseGuardTakesAPersonsRateAndRefusesAFlood)
{
    struct Case {
        const char* what;
        int frames;
        int everyMs;
        int refusedFrom;  // the first frame refused (0: none)
    };
    const Case cases[] = {
        {"a pause and a continue", 2, 1500, 0},
        {"twenty changes a second apart", 20, 1000, 0},
        {"the most a window takes, then one more at once", kMaxPauseChanges + 1, 0, kMaxPauseChanges + 1},
        {"four changes a second for a minute", 240, 250, 0},
        {"a flood of 100,000 frames in one read", 100'000, 0, kMaxPauseChanges + 1},
        {"a frame every 10 ms", 1000, 10, kMaxPauseChanges + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PauseGuard guard;
        int refused = 0;
        for (int i = 1; i <= c.frames && refused == 0; ++i)
            if (!guard.allow(std::int64_t(i) * c.everyMs))
                refused = i;
        EXPECT_EQ(refused, c.refusedFrom);
    }
}

}  // namespace
}  // namespace brikx::net
