#include "filesource/tempfolder.h"

#include <cstdlib>
#include <ctime>
#include <system_error>

namespace brikx::filesource {

namespace {

std::filesystem::path hostTempFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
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
