// The process-wide setting of the installer's tests: one QApplication (Qt allows one a process);
// each test makes its own prefix and brikx::Application on top.
#include "toolkit/testsupport.h"

#include <gtest/gtest.h>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { brikx::test::ensureApp(); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
