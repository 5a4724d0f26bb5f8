// Test entry point: every suite runs with a fresh home folder, the project's resources as
// the main bundle, and a manual clock on the main loop.
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new testsupport::PortalEnvironment());
  return RUN_ALL_TESTS();
}
