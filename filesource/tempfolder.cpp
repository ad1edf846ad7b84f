#include "filesource/tempfolder.h"

#include "platform/sysinfo.h"
#include "platform/winpath.h"

#include <ctime>

namespace brikx::filesource {

namespace {

// The emulated machine's own folder for temporary files, inside the prefix.
std::filesystem::path hostTempFolder()
{
    return winpath::toHost(sysinfo::tempDirectory());
}

int hostSeconds()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_sec % 60;  // a leap second reads as 0
}

TempEnvironment& environment()
{
    static TempEnvironment current{hostTempFolder, hostSeconds};
    return current;
}

}  // namespace

void setTempEnvironment(TempEnvironment replacement)
{
    environment().folder = replacement.folder ? std::move(replacement.folder) : hostTempFolder;
    environment().seconds = replacement.seconds ? std::move(replacement.seconds) : hostSeconds;
}

std::filesystem::path tempFolder()
{
    return environment().folder();
}

int currentSeconds()
{
    return environment().seconds();
}

}  // namespace brikx::filesource
