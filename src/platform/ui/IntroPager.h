#pragma once
// The intro pager: full-screen pages (each a custom view, typically an image view) shown over
// a view with a fade-in, paged through, and removed by finishing or skipping.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/MainLoop.h"
#include "platform/ui/View.h"

namespace ui {

class IntroPager : public View {
 public:
  using Finished = std::function<void()>;

  IntroPager(const Rect& frame, std::vector<std::shared_ptr<View>> pages);
  ~IntroPager() override;
  static std::shared_ptr<IntroPager> create(const Rect& frame,
                                            std::vector<std::shared_ptr<View>> pages);

  std::string describe() const override;

  const std::vector<std::shared_ptr<View>>& pages() const { return pages_; }
  std::size_t currentPage() const { return current_; }
  // Shows page `index` (clamped to the pages).
  void scrollToPage(std::size_t index);
  // The next page; past the last page the pager fades out over kFadeOutSeconds of the main
  // loop's clock, then leaves the view and finishes.
  void nextPage();
  // The page before; nothing on the first page.
  void previousPage();
  static constexpr double kFadeOutSeconds = 0.3;
  bool isFadingOut() const { return fadeTimer_.has_value(); }

  // Called once, after the pager has left the view.
  void setFinishedBlock(Finished block) { finished_ = std::move(block); }

  // Adds the pager to `view` transparent and fades it in over `duration` seconds of the main
  // loop's clock.
  void showInView(const std::shared_ptr<View>& view, double duration);
  bool isShown() const { return shown_; }
  // Whether the show animation has run to its end.
  bool isShowAnimationDone() const { return shown_ && !showTimer_; }

  // The skip button's action: removes the pager and calls the finished block.
  void skip() { finish(); }
  void finish();

 private:
  void layoutPages();

  std::vector<std::shared_ptr<View>> pages_;
  std::size_t current_ = 0;
  bool shown_ = false;
  bool finishedCalled_ = false;
  std::optional<base::TimerId> showTimer_;
  std::optional<base::TimerId> fadeTimer_;
  Finished finished_;
};

}  // namespace ui
