// brikxstart LINK: starts the program that a program link names, as the shell does when the
// link is opened: in the link's working directory, with the link's show command, and without
// waiting for it. LINK is a Windows path, or a host path starting with "/".
// brikxstart --check LINK: starts nothing; exits 0 when the link can be read and the program
// it names exists, else 1 with the reason (./brikx play asks it whether the game is installed).
// brikxstart --encoded LINK: LINK with "%XX" standing for the byte XX, for a link whose name
// holds bytes a menu entry cannot carry (desktopmenu.h).
//
// Links can start one another, brikxstart being their program: each start counts itself in
// BRIKX_START_DEPTH, which the started program inherits, and a chain deeper than
// kMaxStartDepth stops with a message instead of going on for ever.
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/lastguard.h"
#include "platform/prefix.h"
#include "platform/process.h"
#include "platform/shelllink.h"
#include "platform/winpath.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace brikx;

namespace {

constexpr const char* kDepthVariable = "BRIKX_START_DEPTH";
// A menu entry's link that starts the uninstaller, which starts nothing through links, is one
// level; a few more leave room for links that hand over to one another on purpose.
constexpr int kMaxStartDepth = 8;

int usage()
{
    std::fprintf(stderr, "usage: brikxstart [--check] [--encoded] LINK\n");
    return 2;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// TEXT with each "%XX" made the byte XX; nothing when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// How many brikxstart runs started this one, through the programs they started.
int inheritedDepth()
{
    const char* value = std::getenv(kDepthVariable);
    if (!value)
        return 0;
    char* end = nullptr;
    const long depth = std::strtol(value, &end, 10);
    // A damaged value is taken as the deepest: it can only come from someone's tampering.
    if (end == value || *end != '\0' || depth < 0 || depth > kMaxStartDepth)
        return kMaxStartDepth;
    return static_cast<int>(depth);
}

int run(int argc, char** argv)
{
    bool check = false;
    bool encoded = false;
    int at = 1;
    for (; at < argc - 1; ++at) {
        const std::string option = argv[at];
        if (option == "--check")
            check = true;
        else if (option == "--encoded")
            encoded = true;
        else
            return usage();
    }
    if (at != argc - 1)
        return usage();
    std::string linkPath = argv[at];
    if (encoded) {
        const std::optional<std::string> decoded = percentDecoded(linkPath);
        if (!decoded)
            return usage();
        linkPath = *decoded;
    }
    try {
        prefix::ensure();
        const ShellLink link = ShellLink::load(linkPath);
        if (link.path().empty())
            throw Exception("The link names no program");
        if (check) {
            if (!fileExists(link.path()))
                throw Exception("the program " + link.path() + " does not exist");
            return 0;
        }
        const int depth = inheritedDepth();
        if (depth >= kMaxStartDepth)
            throw Exception("links started one another " + std::to_string(depth)
                            + " deep (does a link start itself?): not starting " + link.path());
        if (!link.workingDirectory().empty()) {
            if (!directoryExists(link.workingDirectory()))
                throw Exception("the working folder " + link.workingDirectory() + " does not exist");
            try {
                winpath::setCurrentDirectory(link.workingDirectory());
            } catch (const EInOutError& e) {
                throw Exception("cannot enter the working folder " + link.workingDirectory() + ": " + e.message());
            }
        }
        ::setenv(kDepthVariable, std::to_string(depth + 1).c_str(), 1);
        const int error = process::startProgram(link.path(), link.arguments(), link.showCommand(), false);
        if (error != 0) {
            std::fprintf(stderr, "brikxstart: %s: cannot start %s (system error %d)\n", linkPath.c_str(),
                         link.path().c_str(), error);
            return 1;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "brikxstart: %s: %s\n", linkPath.c_str(), e.message().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return runMain("brikxstart", [&] { return run(argc, argv); });
}
