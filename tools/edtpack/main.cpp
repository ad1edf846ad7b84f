// edtpack: makes, lists and unpacks the package archive "Brikx.edt".
//   edtpack create ARCHIVE DIR    pack every file below DIR, with the install log Brikx.log
//   edtpack list ARCHIVE          name and size of each entry
//   edtpack extract ARCHIVE DIR   unpack below DIR exactly as the installer does
// Paths are the host's. Exits 0 on success, 1 on a failure (reported on stderr), 2 on misuse.
#include "archive/package.h"
#include "platform/lastguard.h"
#include "tools/edtpack/packer.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::cerr << "usage: edtpack create ARCHIVE DIR | list ARCHIVE | extract ARCHIVE DIR\n";
    return 2;
}

int run(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string verb = argv[1];
    const fs::path archive = argv[2];
    try {
        if (verb == "create" && argc == 4) {
            brikx::edtpack::createPackage(archive, argv[3]);
        } else if (verb == "list" && argc == 3) {
            brikx::edtpack::listPackage(archive, std::cout);
        } else if (verb == "extract" && argc == 4) {
            const fs::path target = fs::absolute(argv[3]);
            fs::create_directories(target);
            std::string entry;
            try {
                brikx::extractPackageFile(fs::absolute(archive).string(), target.string(), &entry);
            } catch (const std::exception& e) {
                if (entry.empty())
                    throw;
                std::cerr << "edtpack: " << archive.string() << ": entry '" << entry << "': " << e.what() << ".\n";
                return 1;
            }
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "edtpack: " << archive.string() << ": " << e.what() << ".\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return brikx::runMain("edtpack", [&] { return run(argc, argv); });
}
