/*
 * Hands the arguments after the program name to regcommand::run, with the standard streams.
 */
#include "platform/lastguard.h"
#include "tools/brikxreg/regcommand.h"

#include <iostream>

int main(int argc, char** argv)
{
    return brikx::runMain("brikxreg", [&] {
        return brikx::regcommand::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    });
}
