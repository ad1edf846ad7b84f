// Where temporary files go and the clock that names them: by default the prefix's folder for
// temporary files (C:\Windows\Temp) and the local clock. Tests replace either part with
// setTempEnvironment.
#pragma once

#include <filesystem>
#include <functional>

namespace brikx::filesource {

struct TempEnvironment {
    // The folder for temporary files (a host path).
    std::function<std::filesystem::path()> folder;
    // The seconds of the current local time, 0 to 59.
    std::function<int()> seconds;
};

// Replaces the environment; an empty member restores that part's default.
void setTempEnvironment(TempEnvironment environment);

std::filesystem::path tempFolder();
int currentSeconds();

}  // namespace brikx::filesource
