#pragma once
// The frame around the search bar's keyword field. Template 1 draws a rounded outline in the
// line colour; the other templates show the skin's "search_bar" image instead. Nothing is
// painted headless: drawRect() answers the drawing it would do, and dumps show it.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "shell/templates/TemplateModel.h"

namespace shell {

class RoundedView : public ui::View {
 public:
  // A colour, or a pattern tiled from an image.
  using LineColor = TemplateModel::Background;

  // One drawing step of drawRect().
  struct DrawCommand {
    enum class Kind { ClipRoundedRect, Shadow, LineWidth, StrokeRoundedRect };
    Kind kind = Kind::ClipRoundedRect;
    ui::Rect rect;           // rounded rectangles
    double radius = 0;       // corner radius, or the shadow's blur
    ui::Point offset;        // the shadow's offset
    double lineWidth = 0;
    LineColor strokeColor;   // what a stroke draws with (the view's line colour)
    std::string describe() const;
  };

  explicit RoundedView(const ui::Rect& frame);
  // Builds the look of the current template (the image view for templates other than 1).
  static std::shared_ptr<RoundedView> initWithFrame(const ui::Rect& frame);

  std::string kind() const override { return "RoundedView"; }
  std::string describe() const override;

  const LineColor& lineColor() const { return lineColor_; }
  void setLineColor(LineColor color) { lineColor_ = std::move(color); }

  // The drawing for `rect` (the bounds): template 1's outline, nothing for other templates.
  std::vector<DrawCommand> drawRect(const ui::Rect& rect) const;

  // The skin image view of templates other than 1; nullptr for template 1.
  const std::shared_ptr<ui::ImageView>& searchBarImageView() const { return imageView_; }

 private:
  LineColor lineColor_;
  bool drawsOutline_ = false;
  std::shared_ptr<ui::ImageView> imageView_;
};

}  // namespace shell
