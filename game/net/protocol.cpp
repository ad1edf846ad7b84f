/*
 * Turns messages into bytes and back, and decides which of them may come when. A frame is a
 * two-byte length, a type byte and a body of a size fixed by the type, with numbers lowest byte
 * first. Received bytes go through FrameReader::feed, then next() until it gives nothing; a
 * decoded message still has to pass Conversation::accept, which checks its turn and its sender. A
 * host must also report its own Start through startSent, or the joiner's play is refused. Pause
 * limits and the discovery datagrams, which have no length in front, stand apart from that path.
 */
#include "game/net/protocol.h"

#include <algorithm>
#include <type_traits>

namespace brikx::net {

namespace {

constexpr std::string_view kHelloMagic = "BRKX";
constexpr std::string_view kQueryMagic = "BRKXFIND";
constexpr std::string_view kAnnounceMagic = "BRKXHOST";

// Body sizes by type, without the type byte.
constexpr std::size_t kHelloSize = 14;
// Nothing ties these sizes to the writeBody overloads, so a changed field means changing the size,
// the writer and the case in decodeBody together. Here it is one byte of reason and two of
// version.
constexpr std::size_t kRefuseSize = 3;
constexpr std::size_t kStartSize = 19;
constexpr std::size_t kPieceSize = 5;
// Three single bytes leave 42, which is 21 rows of two bytes.
constexpr std::size_t kWellSize = 45;
constexpr std::size_t kCountersSize = 9;
constexpr std::size_t kLevelSize = 3;
constexpr std::size_t kGameOverSize = 2;

// Builds bytes with the lowest first, whatever the machine's own order: u16(0x1234) appends 0x34,
// then 0x12. The wider writers are made of the narrower ones, and u8 drops whatever lies above its
// eight bits without a word.
class Out {
public:
    void u8(unsigned v) { m_bytes += char(v & 0xFF); }
    void u16(unsigned v) { u8(v); u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void u64(std::uint64_t v) { u32(std::uint32_t(v)); u32(std::uint32_t(v >> 32)); }
    void bytes(std::string_view b) { m_bytes += b; }
    std::string& str() { return m_bytes; }

private:
    std::string m_bytes;
};

// Reads a body whose size was checked before: every read stays inside it.
class In {
public:
    // Only a view is kept, so the bytes must outlive the reader.
    explicit In(std::string_view bytes) : m_bytes(bytes) {}
    // The cast keeps bytes from 0x80 up positive; where char is signed they would otherwise turn
    // into huge unsigned values.
    unsigned u8() { return static_cast<unsigned char>(m_bytes[m_at++]); }
    // The low half is read in a statement of its own because the two sides of | may be evaluated
    // in either order, which could swap the bytes. The wider reads do the same.
    unsigned u16() { const unsigned lo = u8(); return lo | (u8() << 8); }
    std::uint32_t u32() { const std::uint32_t lo = u16(); return lo | (std::uint32_t(u16()) << 16); }
    std::uint64_t u64() { const std::uint64_t lo = u32(); return lo | (std::uint64_t(u32()) << 32); }
    std::string_view bytes(std::size_t n) { const auto b = m_bytes.substr(m_at, n); m_at += n; return b; }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

bool isLetter(unsigned c) { return c >= 'a' && c <= 'g'; }

// The order of these calls is the layout on the wire, and decodeBody reads the fields back in the
// same order. That holds for all the overloads below.
void writeBody(Out& out, const Hello& m)
{
    out.bytes(kHelloMagic);
    out.u16(m.version);
    out.u8(m.rules.columns);
    out.u8(m.rules.rows);
    out.u8(m.rules.linesPerLevel);
    out.u16(m.rules.firstInterval);
    out.u8(m.rules.intervalPerLevel);
    out.u8(m.rules.maxLevel);
    out.u8(unsigned(m.role));
}
void writeBody(Out& out, const Refuse& m) { out.u8(unsigned(m.reason)); out.u16(m.version); }
void writeBody(Out& out, const Start& m)
{
    out.u64(m.hostSeed);
    out.u64(m.joinerSeed);
    out.u8(m.handicap ? 1 : 0);
    out.u8(m.level);
    out.u8(m.lines);
}
void writeBody(Out& out, const Piece& m)
{
    out.u8(m.x);
    out.u8(m.y);
    out.u8(m.rotation);
    out.u8(static_cast<unsigned char>(m.letter));
    out.u8(static_cast<unsigned char>(m.next));
}
void writeBody(Out& out, const Well& m)
{
    out.u8(m.flags);
    out.u8(m.rowsRemoved);
    out.u8(m.rubbleReceived);
    for (std::uint16_t row : m.rows)
        out.u16(row);
}
void writeBody(Out& out, const Counters& m) { out.u32(m.score); out.u32(m.lines); out.u8(m.level); }
void writeBody(Out& out, const Rubble& m) { out.u8(m.rows); }
void writeBody(Out& out, const Level& m) { out.u8(m.level); out.u16(m.interval); }
void writeBody(Out& out, const GameOver& m) { out.u8(unsigned(m.winner)); out.u8(unsigned(m.how)); }
// Catches the messages without fields, as the exact overloads above win over a template. A new
// message that has fields needs its own overload, or it compiles and goes out with an empty body.
template <class Empty>
void writeBody(Out&, const Empty&) {}

}  // namespace

MessageType typeOf(const Message& message)
{
    // Indexed by the position in the variant, so the order must be that of Message's alternatives.
    // The assertion below compares only the counts and would not notice two entries swapped.
    static constexpr MessageType kTypes[] = {
        MessageType::Hello,  MessageType::Refuse, MessageType::Start,    MessageType::Piece,
        MessageType::Well,   MessageType::Counters, MessageType::Rubble, MessageType::Level,
        MessageType::Topped, MessageType::Pause,  MessageType::Continue, MessageType::GameOver,
        MessageType::Leave,  MessageType::Heartbeat,
    };
    static_assert(std::size(kTypes) == std::variant_size_v<Message>);
    return kTypes[message.index()];
}

// The body is built first because its length goes in front. That length counts the type byte but
// not itself: Rubble{3} becomes 0x02 0x00, the type byte and 0x03. Values are not checked here, so
// one out of range is only refused by the receiver.
std::string encode(const Message& message)
{
    Out body;
    body.u8(unsigned(typeOf(message)));
    std::visit([&](const auto& m) { writeBody(body, m); }, message);
    Out frame;
    frame.u16(unsigned(body.str().size()));
    frame.bytes(body.str());
    return std::move(frame.str());
}

// Takes a frame without its length. Sizes must match exactly, so spare bytes at the end are
// refused as well as missing ones, and raw numbers are compared with their limits before they
// become enums. The reason is written only on failure, and why may be null.
std::optional<Message> decodeBody(std::string_view typeAndBody, std::string* why)
{
    auto bad = [&](const char* reason) -> std::optional<Message> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (typeAndBody.empty())
        return bad("empty frame");
    const auto type = MessageType(static_cast<unsigned char>(typeAndBody[0]));
    const std::string_view body = typeAndBody.substr(1);
    auto sized = [&](std::size_t size) { return body.size() == size; };
    In in(body);
    switch (type) {
    case MessageType::Hello: {
        if (!sized(kHelloSize))
            return bad("hello of the wrong size");
        if (in.bytes(4) != kHelloMagic)
            return bad("hello without its magic");
        Hello m;
        // The version is passed on unjudged, so that mismatch() can refuse another version by name
        // instead of the frame counting as malformed.
        m.version = std::uint16_t(in.u16());
        m.rules.columns = std::uint8_t(in.u8());
        m.rules.rows = std::uint8_t(in.u8());
        m.rules.linesPerLevel = std::uint8_t(in.u8());
        m.rules.firstInterval = std::uint16_t(in.u16());
        m.rules.intervalPerLevel = std::uint8_t(in.u8());
        m.rules.maxLevel = std::uint8_t(in.u8());
        const unsigned role = in.u8();
        if (role > 1)
            return bad("hello with an unknown role");
        m.role = Role(role);
        return m;
    }
    case MessageType::Refuse: {
        if (!sized(kRefuseSize))
            return bad("refusal of the wrong size");
        const unsigned reason = in.u8();
        if (reason < 1 || reason > 3)
            return bad("refusal with an unknown reason");
        return Refuse{RefuseReason(reason), std::uint16_t(in.u16())};
    }
    case MessageType::Start: {
        if (!sized(kStartSize))
            return bad("start of the wrong size");
        Start m;
        m.hostSeed = in.u64();
        m.joinerSeed = in.u64();
        const unsigned handicap = in.u8();
        m.level = std::uint8_t(in.u8());
        m.lines = std::uint8_t(in.u8());
        // The limits hold even when the handicap byte is 0, so a Start without a handicap must
        // still carry a level of 1 to 14 and at most 19 lines.
        if (handicap > 1 || m.level < 1 || m.level > 14 || m.lines > 19)
            return bad("start with a handicap out of range");
        m.handicap = handicap == 1;
        return m;
    }
    case MessageType::Piece: {
        if (!sized(kPieceSize))
            return bad("piece of the wrong size");
        Piece m;
        m.x = std::uint8_t(in.u8());
        m.y = std::uint8_t(in.u8());
        m.rotation = std::uint8_t(in.u8());
        const unsigned letter = in.u8();
        const unsigned next = in.u8();
        if (m.x > 11 || m.y > 21 || m.rotation < 1 || m.rotation > 4 || !isLetter(letter) || !isLetter(next))
            return bad("piece out of range");
        m.letter = char(letter);
        m.next = char(next);
        return m;
    }
    case MessageType::Well: {
        if (!sized(kWellSize))
            return bad("well of the wrong size");
        Well m;
        m.flags = std::uint8_t(in.u8());
        m.rowsRemoved = std::uint8_t(in.u8());
        m.rubbleReceived = std::uint8_t(in.u8());
        if (m.flags > 7 || m.rowsRemoved > 4)
            return bad("well with flags or removed rows out of range");
        for (std::uint16_t& row : m.rows) {
            row = std::uint16_t(in.u16());
            // A row uses its lowest ten bits, one for each column: 0x03FF shifted by ten is 0 and
            // passes, 0x0400 gives 1 and is refused.
            if (row >> 10)
                return bad("well row with cells outside the well");
        }
        return m;
    }
    case MessageType::Counters: {
        if (!sized(kCountersSize))
            return bad("counters of the wrong size");
        Counters m;
        m.score = in.u32();
        m.lines = in.u32();
        m.level = std::uint8_t(in.u8());
        // The top level here is 15, one more than a Start may name. Score and lines may take any
        // value.
        if (m.level < 1 || m.level > 15)
            return bad("counters with a level out of range");
        return m;
    }
    case MessageType::Rubble: {
        if (!sized(1))
            return bad("rubble of the wrong size");
        const unsigned rows = in.u8();
        if (rows == 0)
            return bad("rubble of no rows");
        return Rubble{std::uint8_t(rows)};
    }
    case MessageType::Level: {
        if (!sized(kLevelSize))
            return bad("level of the wrong size");
        Level m;
        m.level = std::uint8_t(in.u8());
        m.interval = std::uint16_t(in.u16());
        if (m.level < 1 || m.level > 15 || m.interval < 20 || m.interval > 1000)
            return bad("level out of range");
        return m;
    }
    case MessageType::GameOver: {
        if (!sized(kGameOverSize))
            return bad("game over of the wrong size");
        const unsigned winner = in.u8();
        const unsigned how = in.u8();
        if (winner > 1 || how > 1)
            return bad("game over out of range");
        return GameOver{Role(winner), Ending(how)};
    }
    case MessageType::Topped:
    case MessageType::Pause:
    case MessageType::Continue:
    case MessageType::Leave:
    case MessageType::Heartbeat:
        if (!sized(0))
            return bad("signal with a body");
        // Only the types listed above get here, so the default stands for Heartbeat alone. A new
        // signal needs a case in both places, or it would be taken for a heartbeat.
        switch (type) {
        case MessageType::Topped: return Topped{};
        case MessageType::Pause: return Pause{};
        case MessageType::Continue: return Continue{};
        case MessageType::Leave: return Leave{};
        default: return Heartbeat{};
        }
    }
    return bad("unknown message type");
}

FrameReader::Status FrameReader::feed(std::string_view bytes)
{
    // A failure is final: later bytes are not looked at, since after a bad frame there is no
    // telling where the next one begins.
    if (m_failed)
        return Status::Malformed;
    // Whole frames are taken out by next(); the caller feeds at most what the socket holds, and
    // a reader that is not drained stops growing at the cap.
    if (m_buffer.size() + bytes.size() > kMaxBuffered) {
        fail("more bytes than a connection may hold");
        return Status::Malformed;
    }
    m_buffer.append(bytes);
    // Looks at the length as soon as its two bytes are there, so a bad one is refused without
    // waiting for the body. Only the frame at the front is checked; those behind it have their
    // turn in next().
    if (m_buffer.size() >= 2) {
        const std::size_t length = static_cast<unsigned char>(m_buffer[0]) | (static_cast<unsigned char>(m_buffer[1]) << 8);
        if (length == 0 || length > kMaxFrame) {
            fail("frame length out of range");
            return Status::Malformed;
        }
    }
    return Status::Ok;
}

// Call it until it gives nothing. That means either that the rest of a frame is still to come or
// that the reader has failed, so the caller has to tell the two apart.
std::optional<Message> FrameReader::next()
{
    if (m_failed || m_buffer.size() < 2)
        return std::nullopt;
    const std::size_t length = static_cast<unsigned char>(m_buffer[0]) | (static_cast<unsigned char>(m_buffer[1]) << 8);
    // The same check as in feed(), needed again because taking out one frame brings a length to
    // the front that feed() has not seen.
    if (length == 0 || length > kMaxFrame)
        return fail("frame length out of range");
    // The length leaves out its own two bytes: a length of 2 needs four bytes in the buffer.
    if (m_buffer.size() < 2 + length)
        return std::nullopt;
    std::string why;
    std::optional<Message> message = decodeBody(std::string_view(m_buffer).substr(2, length), &why);
    if (!message)
        return fail(why.c_str());
    // Erased only after decoding, because the decoder works on a view into this buffer.
    m_buffer.erase(0, 2 + length);
    return message;
}

// Drops what was buffered, so a failed reader holds no bytes. The empty result is there so that
// next() can return it directly.
std::optional<Message> FrameReader::fail(const char* why)
{
    m_failed = true;
    m_error = why;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    return std::nullopt;
}

// Leaves the state as it was, so the next message would be judged as if this one had not come;
// ending the connection is up to the caller.
bool Conversation::refuse(const char* why)
{
    m_error = why;
    return false;
}

// Judges received messages only, each by the state and by which side may send it. Heartbeats pass
// before the state is looked at, even after the end, and change nothing.
bool Conversation::accept(const Message& message)
{
    const Role peer = m_self == Role::Host ? Role::Joiner : Role::Host;
    const MessageType type = typeOf(message);
    if (type == MessageType::Heartbeat)
        return true;
    switch (m_state) {
    case State::AwaitHello:
        if (type == MessageType::Refuse) {
            m_state = State::Ended;
            return true;
        }
        if (type != MessageType::Hello)
            return refuse("a message before the hello");
        if (std::get<Hello>(message).role != peer)
            return refuse("a hello from the wrong side");
        // From here the two sides differ: a joiner moves on when Start arrives, a host when it
        // calls startSent().
        m_state = State::AwaitStart;
        return true;
    case State::AwaitStart:
        if (type == MessageType::Refuse || type == MessageType::Leave) {
            m_state = State::Ended;
            return true;
        }
        if (type == MessageType::Start && peer == Role::Host) {
            m_state = State::Playing;
            return true;
        }
        return refuse("a message before the match started");
    case State::Playing:
        switch (type) {
        case MessageType::Hello:
        case MessageType::Refuse:
        case MessageType::Start:
            return refuse("a second start of the match");
        // Rubble and level are for the host to decide, so a joiner that sends them is refused.
        case MessageType::Rubble:
        case MessageType::Level:
            if (peer != Role::Host)
                return refuse("a decision only the host makes");
            return true;
        case MessageType::GameOver:
            if (peer != Role::Host)
                return refuse("a decision only the host makes");
            m_state = State::Ended;
            return true;
        // The joiner only reports that its stack is full. The state stays Playing, because the
        // match ends with the host's GameOver.
        case MessageType::Topped:
            if (peer != Role::Joiner)
                return refuse("a topped stack from the host");
            return true;
        case MessageType::Leave:
            m_state = State::Ended;
            return true;
        // Pieces, wells, counters, pauses and continues may come from either side at any time
        // during play.
        default:
            return true;
        }
    case State::Ended:
        return refuse("a message after the match ended");
    }
    return refuse("unknown state");
}

// The host's own Start never passes through accept(), so this call is what opens play on its side.
// For a joiner, or in another state, it does nothing.
void Conversation::startSent()
{
    if (m_self == Role::Host && m_state == State::AwaitStart)
        m_state = State::Playing;
}

// Only the role is set; version and rules are the defaults of Hello, so both sides of one build
// agree.
Hello ourHello(Role role)
{
    Hello hello;
    hello.role = role;
    return hello;
}

// The version is compared first, so when both differ the refusal names the version.
std::optional<RefuseReason> mismatch(const Hello& ours, const Hello& theirs)
{
    if (ours.version != theirs.version)
        return RefuseReason::Version;
    if (!(ours.rules == theirs.rules))
        return RefuseReason::Rules;
    return std::nullopt;
}

// Keeps the times of the last allowed changes in a ring. Until it is full everything passes; after
// that a change passes once the oldest is at least kPauseWindowMs back: exactly that long is
// enough, one millisecond less is not. A refused change is not recorded. The caller's clock must
// not run backwards.
bool PauseGuard::allow(std::int64_t nowMs)
{
    // The oldest of the last kMaxPauseChanges: when it is still within the window, this one
    // would make one too many.
    if (m_count == m_times.size() && nowMs - m_times[m_next] < kPauseWindowMs)
        return false;
    // In a full ring m_next points at the oldest time, which is both the one compared above and
    // the one to overwrite.
    m_times[m_next] = nowMs;
    m_next = (m_next + 1) % m_times.size();
    m_count = std::min(m_count + 1, m_times.size());
    return true;
}

std::string encodeQuery(std::uint64_t nonce)
{
    Out out;
    out.bytes(kQueryMagic);
    out.u16(kProtocolVersion);
    out.u64(nonce);
    // Magic, version and nonce take 18 bytes, and zeros fill the rest. The padding is what lets an
    // answer with a name in it stay no longer than the query.
    out.str().resize(kQuerySize, '\0');
    return std::move(out.str());
}

std::optional<std::uint64_t> readQuery(std::string_view datagram)
{
    // The exact size is checked first, which also keeps the reads below inside the datagram.
    if (datagram.size() != kQuerySize || datagram.substr(0, kQueryMagic.size()) != kQueryMagic)
        return std::nullopt;
    In in(datagram.substr(kQueryMagic.size()));
    if (in.u16() != kProtocolVersion)
        return std::nullopt;
    return in.u64();
}

std::string encodeAnnounce(const Announce& announce)
{
    Out out;
    out.bytes(kAnnounceMagic);
    out.u16(announce.version);
    out.u16(announce.port);
    out.u64(announce.nonce);
    // The cut and the replacement go by bytes, so a letter of two bytes in UTF-8 turns into two
    // question marks. Where char is signed, bytes from 0x80 up are negative and already caught by
    // the first comparison.
    std::string name = announce.name.substr(0, kMaxHostName);
    for (char& c : name)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    out.bytes(name);
    return std::move(out.str());
}

std::optional<Announce> decodeAnnounce(std::string_view datagram)
{
    // Two bytes of version, two of port and eight of nonce follow the magic: 8 + 12 = 20. Whatever
    // comes after is the name, which may be empty.
    constexpr std::size_t head = kAnnounceMagic.size() + 12;
    if (datagram.size() < head || datagram.size() > head + kMaxHostName)
        return std::nullopt;
    if (datagram.substr(0, kAnnounceMagic.size()) != kAnnounceMagic)
        return std::nullopt;
    In in(datagram.substr(kAnnounceMagic.size()));
    Announce a;
    a.version = std::uint16_t(in.u16());
    a.port = std::uint16_t(in.u16());
    a.nonce = in.u64();
    // Port 0 cannot be connected to, so such an answer names no match.
    if (a.port == 0)
        return std::nullopt;
    a.name = std::string(datagram.substr(head));
    // Refused here and not replaced, since encodeAnnounce never lets such bytes out.
    for (char c : a.name)
        if (c < 0x20 || c > 0x7E)
            return std::nullopt;
    return a;
}

}  // namespace brikx::net
