#pragma once
// Process-wide test set-up and small helpers shared by every suite.
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"

namespace testsupport {

// Points the home folder at a fresh temporary directory and the main bundle at resources/.
class PortalEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// A fresh temporary directory, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Base fixture: a fresh home folder and a manual clock on a reset main loop for each test.
class PortalTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  base::ManualClock& clock() { return *clock_; }
  // Advances the manual clock by `seconds`, running due timers and posted work.
  void advance(double seconds);
  // Runs the main loop until `done` holds (real-time limit, no clock jumps).
  bool runUntil(const std::function<bool()>& done, double realSeconds = 10);
  // Runs posted work until nothing is ready and no background work is outstanding.
  bool drain(double realSeconds = 10);
  const std::filesystem::path& home() const { return home_->path(); }

 private:
  std::shared_ptr<base::ManualClock> clock_;
  std::unique_ptr<TempDir> home_;
};

}  // namespace testsupport
