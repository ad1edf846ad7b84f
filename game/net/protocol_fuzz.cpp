// Feeds arbitrary bytes to the match protocol's reader as one side of a connection would receive
// them, in chunks whose sizes the input's first byte chooses, and checks the order of what it
// reads as a joiner does. Every message read must be written back to the very frame it came
// from, and the reader never holds more than one unfinished frame. The same bytes are read as a
// discovery answer (the join dialog) and as a query (the host).
#include "game/net/protocol.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace brikx::net;
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    FrameReader reader;
    Conversation conversation(Role::Joiner);
    std::string consumed;
    for (std::size_t at = 0; at < bytes.size() && !reader.failed(); at += chunk) {
        reader.feed(bytes.substr(at, chunk));
        while (auto message = reader.next()) {
            consumed += encode(*message);
            conversation.accept(*message);
        }
        if (reader.buffered() > kMaxFrame + 2)
            std::abort();
    }
    // What was read came from the front of the input, frame for frame.
    if (bytes.substr(0, consumed.size()) != consumed)
        std::abort();

    // The discovery datagrams, as the join dialog and the host read them: each read back writes
    // the same datagram, and no answer is longer than a query.
    if (const auto announce = decodeAnnounce(bytes))
        if (encodeAnnounce(*announce) != bytes || bytes.size() > kQuerySize)
            std::abort();
    if (const auto nonce = readQuery(bytes))
        if (encodeQuery(*nonce) != bytes)
            std::abort();
    return 0;
}
