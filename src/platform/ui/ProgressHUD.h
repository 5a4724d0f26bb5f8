#pragma once
// The progress overlay: a panel with an optional indicator and a text, placed at one of nine
// positions of the view it covers, which blocks touches as configured and goes away at once
// or after a delay on the main loop's clock.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/MainLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

class ProgressHUD : public View {
 public:
  enum class Style { ExtraLight = 0, Light = 1, Dark = 2 };
  enum class Position {
    Center = 0,
    TopLeft = 1,
    TopCenter = 2,
    TopRight = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
  };
  enum class InteractionType {
    BlockAllTouches = 0,        // every touch in the covered view
    BlockTouchesOnHUDView = 1,  // touches on the panel only
    BlockNoTouches = 2,
  };

  // A new overlay with the style's default activity indicator.
  static std::shared_ptr<ProgressHUD> create(Style style = Style::Dark);
  explicit ProgressHUD(Style style = Style::Dark);
  ~ProgressHUD() override;

  std::string describe() const override;

  Style style() const { return style_; }

  // The text shown under the indicator; empty hides the label.
  const std::string& text() const;
  void setText(const std::string& text);
  const std::shared_ptr<Label>& textLabel() const { return textLabel_; }

  InteractionType interactionType() const { return interaction_; }
  void setInteractionType(InteractionType type);
  Position position() const { return position_; }
  void setPosition(Position position);

  // nullptr shows the text alone.
  const std::shared_ptr<View>& indicatorView() const { return indicator_; }
  void setIndicatorView(std::shared_ptr<View> indicator);

  // Space between the panel's edge and its content.
  const EdgeInsets& contentInsets() const { return contentInsets_; }
  void setContentInsets(const EdgeInsets& insets);
  // Space the panel keeps from the edges of the covered view.
  const EdgeInsets& marginInsets() const { return marginInsets_; }
  void setMarginInsets(const EdgeInsets& insets);

  // The panel (in this overlay's coordinates, which are the covered view's bounds).
  const std::shared_ptr<View>& panel() const { return panel_; }
  Rect panelFrame() const;

  // Covers `view` and shows the panel. Showing again in another view moves the overlay.
  void showInView(const std::shared_ptr<View>& view, bool animated = true);
  // Takes the overlay out of its view at once.
  void dismiss(bool animated = true);
  // Dismisses after `seconds` on the main loop's clock (replacing an earlier scheduled one).
  void dismissAfterDelay(double seconds, bool animated = true);
  bool isVisible() const { return visible_; }
  // Whether the last dismissal was asked to animate (the fade is not modelled in time).
  bool lastDismissAnimated() const { return lastDismissAnimated_; }

  // Whether a touch at `point` (in the covered view's coordinates) lands on this overlay.
  bool takesTouchAt(Point point) const;

  // Every overlay in `view` (direct subviews), back to front.
  static std::vector<std::shared_ptr<ProgressHUD>> hudsForView(const View& view);
  // Dismisses every overlay in `view`.
  static void dismissAllInView(const View& view, bool animated = true);

  void layoutSubviews() override;

 private:
  void relayout();
  Size contentSize() const;
  void cancelScheduledDismissal();

  Style style_;
  InteractionType interaction_ = InteractionType::BlockAllTouches;
  Position position_ = Position::Center;
  EdgeInsets contentInsets_{20, 20, 20, 20};
  EdgeInsets marginInsets_{20, 20, 20, 20};
  std::shared_ptr<View> panel_;
  std::shared_ptr<View> indicator_;
  std::shared_ptr<Label> textLabel_;
  bool visible_ = false;
  bool lastDismissAnimated_ = false;
  std::optional<base::TimerId> dismissTimer_;
};

}  // namespace ui
