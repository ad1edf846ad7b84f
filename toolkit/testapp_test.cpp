// The process-wide setting of the toolkit's tests.
#include "toolkit/testsupport.h"

namespace {

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new brikx::test::WindowsEnvironment("toolkit_test"));

}  // namespace
