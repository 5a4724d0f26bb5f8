#pragma once
// The intro pages: shown once per application version (the short version string), the
// version recorded under "version" in the user defaults when the decision is taken.
#include <memory>
#include <string>
#include <vector>

namespace ui {
class IntroPager;
class View;
}  // namespace ui

namespace shell {

class IntroPagesModel {
 public:
  static constexpr const char* kVersionKey = "version";
  static constexpr double kShowDuration = 0.3;

  // Shows one page per picture URL, in order, over `rootView` when isShowIntroView answers
  // yes. An empty list shows nothing and records nothing. Answers the pager shown, if any.
  static std::shared_ptr<ui::IntroPager> showIntroWithSeparatePagesInitAndPageCallback(
      const std::vector<std::string>& pictureURLs, const std::shared_ptr<ui::View>& rootView);
  // Yes when the stored version differs from the running one (and then records it).
  static bool isShowIntroView();
  static void saveVerionInfo();
};

}  // namespace shell
