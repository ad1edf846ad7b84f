// brikxstart LINK: starts the program that a program link names, as the shell does when the
// link is opened: in the link's working directory, with the link's show command, and without
// waiting for it. LINK is a Windows path, or a host path starting with "/".
// brikxstart --check LINK: starts nothing; exits 0 when the link can be read and the program
// it names exists, else 1 with the reason (./brikx play asks it whether the game is installed).
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/prefix.h"
#include "platform/process.h"
#include "platform/shelllink.h"
#include "platform/winpath.h"

#include <cstdio>
#include <string>

using namespace brikx;

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: brikxstart [--check] LINK\n");
        return 2;
    }
    const std::string linkPath = argv[argc - 1];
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
        if (!link.workingDirectory().empty()) {
            if (!directoryExists(link.workingDirectory()))
                throw Exception("the working folder " + link.workingDirectory() + " does not exist");
            try {
                winpath::setCurrentDirectory(link.workingDirectory());
            } catch (const EInOutError& e) {
                throw Exception("cannot enter the working folder " + link.workingDirectory() + ": " + e.message());
            }
        }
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
