/*
 * Checks the shared center from defaultCenter, where observers are registered with an owner, a
 * name and an optional object, and post delivers to those that match. Owners are held weakly, an
 * observer can be removed by owner pointer or by the id addObserver returns, and a handler may
 * remove itself during a post.
 */
#include "platform/base/NotificationCenter.h"
#include "support/TestEnvironment.h"

namespace {

using base::NotificationCenter;

class NotificationCenterTest : public testsupport::PortalTest {};

TEST_F(NotificationCenterTest, DeliversByNameAndObject) {
  auto owner = std::make_shared<int>(0);
  std::vector<std::string> seen;
  auto& center = NotificationCenter::defaultCenter();
  // With an object given, this observer only sees posts whose object equals it, while std::nullopt
  // below matches any object under the name.
  center.addObserver(owner, "pay_notification", std::string("success"),
                     [&](const base::Notification& n) { seen.push_back("success:" + n.object); });
  center.addObserver(owner, "pay_notification", std::nullopt,
                     [&](const base::Notification& n) { seen.push_back("any:" + n.object); });
  center.post("pay_notification", "success");
  center.post("pay_notification", "fail");
  center.post("login_notification", "login");
  // The success post reaches both observers in the order they were added, fail reaches only the
  // catch-all, and the login name reaches neither.
  EXPECT_EQ(seen, (std::vector<std::string>{"success:success", "any:success", "any:fail"}));
}

TEST_F(NotificationCenterTest, ObserversAreHeldWeakly) {
  auto owner = std::make_shared<int>(0);
  int calls = 0;
  NotificationCenter::defaultCenter().addObserver(owner, "n", std::nullopt,
                                                  [&](const base::Notification&) { ++calls; });
  NotificationCenter::defaultCenter().post("n");
  // Dropping the last shared_ptr ends the owner, so the second post skips the observer and the
  // count for the name comes back as zero.
  owner.reset();
  NotificationCenter::defaultCenter().post("n");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount("n"), 0u);
}

TEST_F(NotificationCenterTest, RemoveByOwnerAndById) {
  auto a = std::make_shared<int>(0), b = std::make_shared<int>(0);
  int aCalls = 0, bCalls = 0;
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(a, "n", std::nullopt, [&](const base::Notification&) { ++aCalls; });
  auto id = center.addObserver(b, "n", std::nullopt, [&](const base::Notification&) { ++bCalls; });
  // This overload takes the raw owner pointer and drops that owner's observer; the id overload
  // below drops just one registration.
  center.removeObserver(a.get());
  center.post("n");
  center.removeObserver(id);
  center.post("n");
  EXPECT_EQ(aCalls, 0);
  EXPECT_EQ(bCalls, 1);
}

TEST_F(NotificationCenterTest, HandlerMayRemoveItselfWhilePosting) {
  auto owner = std::make_shared<int>(0);
  int calls = 0;
  auto& center = NotificationCenter::defaultCenter();
  // The id is captured by reference, so the handler sees the value assigned once addObserver
  // returns.
  base::ObserverId id = 0;
  id = center.addObserver(owner, "n", std::nullopt, [&](const base::Notification&) {
    ++calls;
    // Removing the running observer must not disturb the post in progress, and the second post
    // finds nothing to call.
    center.removeObserver(id);
  });
  center.post("n");
  center.post("n");
  EXPECT_EQ(calls, 1);
}

}  // namespace
