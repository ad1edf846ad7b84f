/*
 * Checks the endpoint parsers against tables of input and expected result. One test covers typed
 * addresses and reads each accepted one back after formatting; the other covers the command line,
 * including the kind left in the request when an argument is refused. Both parse with 24680 as the
 * default port.
 */
#include "game/net/endpoint.h"

#include <gtest/gtest.h>

namespace brikx::net {
namespace {

TEST(EndpointTest, AddressesAndPortsAsPeopleTypeThem)
{
    struct Case {
        const char* text;
        std::optional<Endpoint> expected;
    } cases[] = {
        {"desk", Endpoint{"desk", 24680}},
        {" 192.168.1.20:24690 ", Endpoint{"192.168.1.20", 24690}},
        {"game-box.local:1", Endpoint{"game-box.local", 1}},
        {"[fe80::1]:24681", Endpoint{"fe80::1", 24681}},
        {"::1", Endpoint{"::1", 24680}},
        {"", std::nullopt},
        {":24680", std::nullopt},
        {"desk:", std::nullopt},
        {"desk:0", std::nullopt},
        {"desk:65536", std::nullopt},
        {"desk:+80", std::nullopt},
        {"desk;rm -rf", std::nullopt},
        {"../etc/passwd", std::nullopt},
        {"-oProxyCommand", std::nullopt},
        {"[fe80::1", std::nullopt},
        {"[fe80::1]x", std::nullopt},
        {"[host name]", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseEndpoint(c.text, 24680), c.expected) << '"' << c.text << '"';
        if (c.expected) {
            // The second parse gets 1 as its default, so an expected 24680 must come from the
            // formatted text and not from the default.
            EXPECT_EQ(parseEndpoint(formatEndpoint(*c.expected), 1), c.expected) << c.text;
        }
    }
}

TEST(EndpointTest, CommandLineAsksToHostOrToJoin)
{
    using Kind = NetworkRequest::Kind;
    struct Case {
        std::vector<std::string> args;
        Kind kind;
        Endpoint endpoint;
        bool error;
    } cases[] = {
        {{}, Kind::None, {}, false},
        {{"-other"}, Kind::None, {}, false},
        {{"--host"}, Kind::Host, {"", 24680}, false},
        {{"--host=24690"}, Kind::Host, {"", 24690}, false},
        {{"--join=desk"}, Kind::Join, {"desk", 24680}, false},
        {{"--join=10.0.0.2:5000"}, Kind::Join, {"10.0.0.2", 5000}, false},
        {{"--host=0"}, Kind::Host, {}, true},
        {{"--host=http"}, Kind::Host, {}, true},
        {{"--join"}, Kind::None, {}, true},
        {{"--join=a b"}, Kind::Join, {}, true},
        {{"--host", "--join=desk"}, Kind::Host, {"", 24680}, true},
    };
    for (const Case& c : cases) {
        const NetworkRequest r = parseNetworkArguments(c.args, 24680);
        // front() needs a vector that is not empty, and the first case has no arguments.
        const std::string args = c.args.empty() ? std::string("(none)") : c.args.front();
        EXPECT_EQ(!r.error.empty(), c.error) << args << ": " << r.error;
        EXPECT_EQ(r.kind, c.kind) << args;
        // After an error the endpoint is not compared: --host=0, for one, leaves the default port
        // in it. The kind still is, and shows how far the reading came: --join alone leaves None,
        // "--join=a b" leaves Join.
        if (!c.error) {
            EXPECT_EQ(r.endpoint, c.endpoint) << args;
        }
    }
}

}  // namespace
}  // namespace brikx::net
