// The main of every unit test program. It sets the environment the tests expect (headless
// Qt, silent SDL audio, where the built programs are), so a test program behaves the same
// whether CTest runs it or a developer does. Variables already set are left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
