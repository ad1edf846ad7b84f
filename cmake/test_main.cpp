// The main of every unit test program. It sets the environment the tests expect (headless
// Qt, silent SDL audio, where the built programs are), so a test program behaves the same
// whether CTest runs it or a developer does. Variables already set are left alone, but for the
// user's own folders: a test never sees the user's HOME, XDG folders or runtime folder, only
// the tests' own (below the build folder), which the suite checks to stay empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    const std::string env = BRIKX_TEST_ENV;
    std::size_t start = 0;
    while (start < env.size()) {
        std::size_t end = env.find('\n', start);
        const std::string entry = env.substr(start, end - start);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos)
            setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 0);
        start = end == std::string::npos ? env.size() : end + 1;
    }

    // Qt's caches and settings, fontconfig's cache and the desktop's menu all live below HOME
    // when the XDG variables are unset.
    const std::filesystem::path isolation = BRIKX_ISOLATION_DIR;
    std::error_code ignored;
    std::filesystem::create_directories(isolation / "home", ignored);
    if (std::filesystem::create_directories(isolation / "runtime", ignored))
        std::filesystem::permissions(isolation / "runtime", std::filesystem::perms::owner_all, ignored);
    setenv("HOME", (isolation / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (isolation / "runtime").c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        unsetenv(name);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
