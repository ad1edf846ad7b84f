/*
 * Turns typed text and command-line arguments into a checked host and port. parseEndpoint() splits
 * host from port by brackets or the number of colons, then checks the host's characters and gives
 * the port to parsePort(). parseNetworkArguments() builds on these two parsers and stops at the
 * first argument it cannot take, with the reason in the request's error. No state is kept between
 * calls.
 */
#include "game/net/endpoint.h"

#include <algorithm>
#include <cctype>

namespace brikx::net {

namespace {

constexpr std::size_t kMaxHostLength = 253;

bool hostNameCharacter(char c)
{
    // The cast is needed: a negative char given to std::isalnum is undefined behaviour.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool ipv6Character(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

}  // namespace

std::optional<std::uint16_t> parsePort(std::string_view text)
{
    // Five digits at most keep the value at 99999 or below, so it cannot overflow; 65536 is then
    // caught by the range check.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + unsigned(c - '0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return std::uint16_t(value);
}

std::optional<Endpoint> parseEndpoint(std::string_view text, std::uint16_t defaultPort)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    Endpoint endpoint;
    endpoint.port = defaultPort;
    std::string_view host;
    std::string_view port;
    bool bracketed = false;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // For "[fe80::1]:24681" the bracket closes at index 8, so the host is the 7 characters
        // from index 1 and the rest is ":24681".
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            port = rest.substr(1);
            if (port.empty())
                return std::nullopt;
        }
        bracketed = true;
    } else if (std::count(text.begin(), text.end(), ':') > 1) {
        // Without brackets a port cannot be told from the address's last group: "fe80::1:24680" is
        // taken whole as the host, with the default port.
        host = text;  // an IPv6 address without a port
        bracketed = true;
    } else {
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = text.substr(colon + 1);
            if (port.empty())
                return std::nullopt;
        }
    }
    if (host.empty() || host.size() > kMaxHostLength)
        return std::nullopt;
    const bool valid = bracketed ? std::all_of(host.begin(), host.end(), ipv6Character)
                                 : std::all_of(host.begin(), host.end(), hostNameCharacter);
    if (!valid || host.front() == '-')
        return std::nullopt;
    // An empty port here means that none was written, so the default stands; "desk:" has already
    // been refused above.
    if (!port.empty()) {
        const auto number = parsePort(port);
        if (!number)
            return std::nullopt;
        endpoint.port = *number;
    }
    endpoint.host = std::string(host);
    return endpoint;
}

std::string formatEndpoint(const Endpoint& endpoint)
{
    // A host with a colon needs the brackets, or its port would be read back as part of the
    // address.
    const bool ipv6 = endpoint.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
}

NetworkRequest parseNetworkArguments(const std::vector<std::string>& arguments, std::uint16_t defaultPort)
{
    NetworkRequest request;
    // The first request's kind stays when a second one is refused, so --host followed by
    // --join=desk ends as Host with an error.
    auto once = [&](NetworkRequest::Kind kind) {
        if (request.kind != NetworkRequest::Kind::None) {
            request.error = "give --host or --join once";
            return false;
        }
        request.kind = kind;
        return true;
    };
    for (const std::string& argument : arguments) {
        const std::string_view arg = argument;
        if (arg == "--host" || arg.starts_with("--host=")) {
            if (!once(NetworkRequest::Kind::Host))
                return request;
            request.endpoint.port = defaultPort;
            // "--host" is 6 characters, so anything longer has the '='. "--host=" gives
            // parsePort() an empty text and ends in the error.
            if (arg.size() > 6) {
                const auto port = parsePort(arg.substr(7));
                if (!port) {
                    request.error = "--host=PORT takes a port from 1 to 65535";
                    return request;
                }
                request.endpoint.port = *port;
            }
        } else if (arg.starts_with("--join=")) {
            if (!once(NetworkRequest::Kind::Join))
                return request;
            const auto endpoint = parseEndpoint(arg.substr(7), defaultPort);
            if (!endpoint) {
                request.error = "--join=ADDRESS[:PORT] takes a host name or address and a port from 1 to 65535";
                return request;
            }
            request.endpoint = *endpoint;
        } else if (arg == "--join") {
            request.error = "--join=ADDRESS[:PORT] needs an address";
            return request;
        }
    }
    return request;
}

}  // namespace brikx::net
