/*
 * Checks when the intro pager appears, both when called directly against a bare root view and
 * during a full shell launch. The stored version under kVersionKey is compared with the running
 * bundle's short version string: a missing or different value shows the pager, and a matching one
 * does not. The tests also cover an empty picture list, the show animation's timing on the test
 * loop clock, and a version string that is not valid UTF-8, which must still match after a reload
 * from storage.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/Bundle.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/IntroPager.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "shell/shell/AppViewModel.h"
#include "shell/shell/IntroPagesModel.h"
#include "shell/shell/ShellLaunch.h"
#include "support/TestEnvironment.h"

namespace {

class IntroPagesModelTest : public testsupport::PortalTest {
 protected:
  // A 320 by 568 root view that the direct-call tests hand to the model as the pager's parent.
  std::shared_ptr<ui::View> rootView_ = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
  // Read fresh on each call, so it also picks up a bundle resource override.
  std::string running() const { return base::Bundle::main().shortVersionString(); }
};

struct StoredVersionCase {
  const char* name;
  std::optional<std::string> stored;  // "=" stands for the running version
  bool shows;
};

TEST_F(IntroPagesModelTest, ShowsOncePerVersion) {
  const StoredVersionCase cases[] = {
      {"nothing stored", std::nullopt, true},
      {"an older version", std::string("0.9"), true},
      {"this version", std::string("="), false},
  };
  // Each case first sets or removes the stored version, so the cases do not depend on the order
  // they run in.
  for (const auto& c : cases) {
    auto& defaults = base::UserDefaults::standard();
    if (c.stored)
      defaults.setObject(shell::IntroPagesModel::kVersionKey, *c.stored == "=" ? running() : *c.stored);
    else
      defaults.removeObject(shell::IntroPagesModel::kVersionKey);

    auto pager = shell::IntroPagesModel::showIntroWithSeparatePagesInitAndPageCallback(
        {"http://127.0.0.1:1/a.png", "http://127.0.0.1:1/b.png"}, rootView_);
    EXPECT_EQ(pager != nullptr, c.shows) << c.name;
    // Holds in every case: after the call, the stored version equals the running one, whether or
    // not a pager was shown.
    EXPECT_EQ(defaults.stringForKey(shell::IntroPagesModel::kVersionKey), running()) << c.name;
    if (pager) {
      EXPECT_EQ(pager->pages().size(), 2u);
      EXPECT_EQ(pager->superview().get(), rootView_.get());
      // Finishes each shown pager before the next case calls the model again.
      pager->finish();
    }
  }
  drain();
}

TEST_F(IntroPagesModelTest, EmptyListShowsNothingAndRecordsNothing) {
  auto pager = shell::IntroPagesModel::showIntroWithSeparatePagesInitAndPageCallback({}, rootView_);
  EXPECT_EQ(pager, nullptr);
  // Nothing is stored, so a later call with pictures still counts as the first start of this
  // version.
  EXPECT_TRUE(rootView_->subviews().empty());
  EXPECT_FALSE(base::UserDefaults::standard().stringForKey(shell::IntroPagesModel::kVersionKey).has_value());
  // The next start with pictures still shows them.
  EXPECT_TRUE(shell::IntroPagesModel::isShowIntroView());
}

TEST_F(IntroPagesModelTest, ShowAnimationRunsOnTheLoopClock) {
  auto pager = shell::IntroPagesModel::showIntroWithSeparatePagesInitAndPageCallback({"http://127.0.0.1:1/a.png"},
                                                                                     rootView_);
  ASSERT_NE(pager, nullptr);
  EXPECT_FALSE(pager->isShowAnimationDone());
  // The pager is not done before this step and is done after it, so the finish is tied to the
  // fixture's clock rather than to wall time.
  advance(shell::IntroPagesModel::kShowDuration);
  EXPECT_TRUE(pager->isShowAnimationDone());
  drain();
}

class IntroLaunchTest : public shelltest::ShellLaunchTest {};

TEST_F(IntroLaunchTest, FirstStartOfAVersionShowsTheIntroOverTheShellOnce) {
  configureDemo("1001");
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  auto pager = model_->introPager();
  ASSERT_NE(pager, nullptr);
  // The launched pager sits on the tab bar controller's view, so it covers the whole shell.
  EXPECT_EQ(pager->superview(), model_->tabBarController()->view());
  EXPECT_EQ(pager->pages().size(), 3u);
  drain();

  // The version stored by the first launch now matches the running version, so no pager is built.
  launch();  // the same version starts again
  ASSERT_TRUE(runUntilShellComplete());
  EXPECT_EQ(model_->introPager(), nullptr);
}

TEST_F(IntroLaunchTest, PortalWithoutIntroPicturesRecordsNoVersion) {
  configureDemo("1015");
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  EXPECT_EQ(model_->introPager(), nullptr);
  // No pictures means no pager and no stored version, as in the direct empty-list case.
  EXPECT_FALSE(base::UserDefaults::standard().stringForKey(shell::IntroPagesModel::kVersionKey).has_value());
}

// A version that is not UTF-8 once aborted the process when it was saved; it is stored as
// read (bad bytes as U+FFFD), so the next start of the same build shows no intro.
TEST_F(IntroLaunchTest, VersionThatIsNotUtf8IsSavedAndMatchesOnTheNextStart) {
  configureDemo("1001");
  const auto info = home() / "Info.plist";
  // The 0xFF byte can never appear in valid UTF-8, so the short version read from this plist is
  // invalid UTF-8.
  std::ofstream(info) << "<plist><dict><key>CFBundleShortVersionString</key><string>2.0\xFF</string></dict></plist>";
  base::Bundle::main().overrideResource("Info", "plist", info);
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  EXPECT_NE(model_->introPager(), nullptr);
  EXPECT_EQ(base::UserDefaults::standard().stringForKey(shell::IntroPagesModel::kVersionKey), "2.0\uFFFD");
  drain();

  base::UserDefaults::standard().reload();  // as a new process reads it
  launch();
  ASSERT_TRUE(runUntilShellComplete());
  EXPECT_EQ(model_->introPager(), nullptr);
}

}  // namespace
