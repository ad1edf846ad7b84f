// Where a network match is joined or hosted, as a person types it ("desk", "192.168.1.20:24690",
// "[fe80::1]:24680") or as the program's command line gives it (--host[=PORT],
// --join=ADDRESS[:PORT]). Only a host name or an address and a port get through: nothing else a
// person types reaches the network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brikx::net {

struct Endpoint {
    std::string host;  // a name of letters, digits, '-' and '.', or an IPv4 or IPv6 address
    std::uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

// ADDRESS[:PORT], an IPv6 address in brackets when a port follows; DEFAULTPORT when none is
// given. Nothing for an empty host, a character outside a host name or address, or a port that
// is not a number from 1 to 65535.
std::optional<Endpoint> parseEndpoint(std::string_view text, std::uint16_t defaultPort);

// The endpoint as parseEndpoint reads it back.
std::string formatEndpoint(const Endpoint& endpoint);

// A port typed alone: a number from 1 to 65535.
std::optional<std::uint16_t> parsePort(std::string_view text);

// What the command line asks of the game window at start.
struct NetworkRequest {
    enum class Kind { None, Host, Join };
    Kind kind = Kind::None;
    Endpoint endpoint;  // Host: the port to listen on; Join: where to go
    std::string error;  // set when an argument could not be read; the program then stops
};

// Reads --host, --host=PORT and --join=ADDRESS[:PORT] among ARGUMENTS (the program's name not
// included); other arguments are left to others. Giving both, or one twice, is an error.
NetworkRequest parseNetworkArguments(const std::vector<std::string>& arguments, std::uint16_t defaultPort);

}  // namespace brikx::net
