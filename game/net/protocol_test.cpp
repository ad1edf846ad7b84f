/*
 * Checks the match protocol from the bytes up to the order of messages, with no socket. One group
 * of tests writes messages with encode and reads them back through a FrameReader, either whole, a
 * byte at a time, cut short or damaged. Another drives Conversation with message sequences, and a
 * third compares two Hellos. The helpers at the top supply sample messages, raw frames and a loop
 * that drains a reader. A FrameReader stays failed once it has failed, so the tests build a fresh
 * one for each input that must start clean.
 */
#include "game/net/protocol.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace brikx::net {
namespace {

// The values differ from the defaults where a message has fields, so a field that encode or the
// reader drops shows up as a difference. Several sit at the edge of their range, such as rotation
// 4, row 21, level 15 with interval 20, and 255 rubble rows; the score 4000000000 does not fit a
// signed 32-bit number. A new message type has to be added here by hand to be covered by the round
// trip and the cut-short test.
std::vector<Message> oneOfEach()
{
    Well well;
    well.flags = Well::kLanded | Well::kRowsRemoved;
    well.rowsRemoved = 2;
    well.rubbleReceived = 3;
    // Bit i stands for column i + 1, so 0x3FF fills all ten columns, while 0x1EF leaves bits 4 and
    // 9 clear, which are columns 5 and 10.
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

// Takes ints because a braced list of char would reject constants such as 0xE8 as narrowing where
// char is signed. Zero bytes are kept, since the string is built by appending and not from a C
// string.
std::string frame(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

// The reader belongs to the caller, who can look at failed(), error() or buffered() afterwards, or
// feed it again. The status of feed is dropped here, because a failed reader simply yields no more
// messages.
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
    // The length 15 counts the type and the 14-byte body, but not itself. The interval 1000 is
    // 0x03E8, so its low byte 0xE8 comes first. The rule bytes come from the game's own constants,
    // so changing one of those makes this line fail.
    EXPECT_EQ(encode(ourHello(Role::Host)),
              frame({15, 0, 0x01, 'B', 'R', 'K', 'X', 2, 0, 10, 20, 20, 0xE8, 0x03, 70, 15, 0}));
    EXPECT_EQ(encode(Piece{5, 0, 1, 'c', 'f'}), frame({6, 0, 0x10, 5, 0, 1, 'c', 'f'}));
    // 930 is 0x03A2, sent as A2 03; it is the first interval of 1000 ms less 70 for one level.
    EXPECT_EQ(encode(Level{2, 930}), frame({4, 0, 0x14, 2, 0xA2, 0x03}));
    EXPECT_EQ(encode(Heartbeat{}), frame({1, 0, 0x30}));
    EXPECT_EQ(encode(GameOver{Role::Host, Ending::Topped}), frame({3, 0, 0x22, 0, 0}));
    const std::string well = encode(Well{});
    // Two bytes of length, one of type and 45 of body make 48, while the length field itself says
    // 46.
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
    // One byte at a time also splits the two-byte length, so the reader has to wait in the middle
    // of it as well as in the middle of a body.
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
        // The cuts run from no bytes at all to one short of the whole frame, so an incomplete
        // length counts as waiting, not as an error.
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
        // The good Heartbeat behind the bad frame must not come out: the reader may not skip the
        // damage and pick up again at the next frame.
        EXPECT_TRUE(readAll(c.bytes + encode(Heartbeat{}), reader).empty()) << c.field;
        EXPECT_TRUE(reader.failed()) << c.field;
        EXPECT_FALSE(reader.error().empty()) << c.field;
        // A second feed to the same reader shows that the failure outlasts the call that caused
        // it.
        EXPECT_TRUE(readAll(encode(Heartbeat{}), reader).empty()) << c.field << ": stays failed";
    }

    Well well;
    std::string bytes = encode(well);
    // The index skips 3 bytes of length and type, 3 of flags and counts, and 2 for each of rows 0
    // to 19. The final 1 picks the high byte of row 20, where 0x04 is bit 10 of the row. That is
    // index 47, the last byte of the frame.
    bytes[3 + 3 + 2 * 20 + 1] = 0x04;  // bit 10 of row 20: a cell past the right wall
    FrameReader reader;
    EXPECT_TRUE(readAll(bytes, reader).empty());
    EXPECT_TRUE(reader.failed());
}

TEST(ProtocolTest, RandomBytesNeverHoldMoreThanTheCap)
{
    // The seed changes on each run and is printed on failure; putting that number here replays the
    // same bytes.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int round = 0; round < 200; ++round) {
        FrameReader reader;
        for (int chunk = 0; chunk < 50 && !reader.failed(); ++chunk) {
            std::string bytes(random() % 300, '\0');
            for (char& c : bytes)
                c = char(random());
            reader.feed(bytes);
            // The messages are thrown away, but the loop must run before the size check: a chunk
            // can be up to 299 bytes, and the limit of 66 is for what remains once the complete
            // frames are taken out.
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
    // Only the last message of a sequence is judged by lastAccepted; the ones before it must all
    // be accepted. A refusal under test therefore goes last, and a sequence of one message skips
    // the loop below altogether.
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
            // This runs for joiners too. Their cases still expect a Piece straight after the hello
            // to be refused and the host's Start to be accepted, so the call must not open the
            // match on a joiner's side.
            if (i == 0 && c.hostSentStart)
                conversation.startSent();
        }
        EXPECT_EQ(conversation.accept(c.sequence.back()), c.lastAccepted) << c.what;
    }
}

TEST(ProtocolTest, HellosOfAnotherVersionOrOtherRulesAreRefused)
{
    Hello theirs = ourHello(Role::Joiner);
    // The two Hellos differ in role and still match, so the role takes no part in the comparison.
    EXPECT_EQ(mismatch(ourHello(Role::Host), theirs), std::nullopt);
    theirs.version = kProtocolVersion + 1;
    EXPECT_EQ(mismatch(ourHello(Role::Host), theirs), RefuseReason::Version);
    // Starting again from a fresh Hello restores the version, so the changed rule is the only
    // difference left to report.
    theirs = ourHello(Role::Joiner);
    theirs.rules.linesPerLevel = 10;
    EXPECT_EQ(mismatch(ourHello(Role::Host), theirs), RefuseReason::Rules);
}

TEST(ProtocolTest, DiscoveryDatagrams)
{
    EXPECT_TRUE(isQuery(encodeQuery()));
    EXPECT_FALSE(isQuery(encodeQuery() + "x"));

    const Announce a{kProtocolVersion, 24690, "desk"};
    EXPECT_EQ(decodeAnnounce(encodeAnnounce(a)), a);
    // A name is cut to its limit and what is not printable is replaced before it leaves.
    const Announce wild{kProtocolVersion, 1, std::string("a\nb") + std::string(40, 'x')};
    const auto sent = decodeAnnounce(encodeAnnounce(wild));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->name, "a?b" + std::string(29, 'x'));

    std::string hostile = encodeAnnounce(a);
    hostile.back() = '\x1b';
    EXPECT_EQ(decodeAnnounce(hostile), std::nullopt);
    EXPECT_EQ(decodeAnnounce(encodeAnnounce(a) + std::string(40, 'y')), std::nullopt);
    EXPECT_EQ(decodeAnnounce(encodeQuery()), std::nullopt);
    EXPECT_EQ(decodeAnnounce(encodeAnnounce(Announce{kProtocolVersion, 0, ""})), std::nullopt);
}

}  // namespace
}  // namespace brikx::net
