// The process-wide setting of the toolkit's tests: one QApplication (Qt allows one a process)
// and a fresh prefix, so that no test touches the user's own. Each test makes its own
// brikx::Application on top when it needs one.
#include "platform/testprefix.h"
#include "toolkit/fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_prefix = std::make_unique<brikx::test::TempPrefix>();
        static int argc = 1;
        static char name[] = "toolkit_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        brikx::fonts::install();
    }
    void TearDown() override
    {
        m_app.reset();
        m_prefix.reset();
    }

private:
    std::unique_ptr<brikx::test::TempPrefix> m_prefix;
    std::unique_ptr<QApplication> m_app;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
