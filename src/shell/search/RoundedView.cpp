/*
 * Builds the frame around the keyword field for the current template and describes its drawing for
 * dumps. initWithFrame fixes the template once. Template 1 keeps drawsOutline_ and gets its
 * outline from drawRect as a list of commands. Other templates get an image view instead, and
 * drawRect returns an empty list for them. describe() formats that list with the helpers here.
 */
#include "shell/search/RoundedView.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageLoading.h"
#include "shell/conveniences/SkinImage.h"

namespace shell {

namespace {

// Formats a rectangle as "x,y wxh" using the platform's number formatting.
std::string rectText(const ui::Rect& r) {
  return ui::formatNumber(r.minX()) + "," + ui::formatNumber(r.minY()) + " " + ui::formatNumber(r.width()) + "x" +
         ui::formatNumber(r.height());
}

// A line colour for dumps: " color=#RRGGBBAA" and " pattern=<image>", each when set.
std::string lineColorText(const RoundedView::LineColor& color) {
  std::string out;
  if (color.color) out += " color=" + color.color->hexString();
  if (color.patternImage) out += " pattern=" + color.patternImage->describe();
  return out;
}

}  // namespace

std::string RoundedView::DrawCommand::describe() const {
  switch (kind) {
    case Kind::ClipRoundedRect:
      return "clip rounded " + rectText(rect) + " r=" + ui::formatNumber(radius);
    case Kind::Shadow:
      return "shadow (" + ui::formatNumber(offset.x) + "," + ui::formatNumber(offset.y) +
             ") blur=" + ui::formatNumber(radius);
    case Kind::LineWidth:
      return "line width " + ui::formatNumber(lineWidth);
    case Kind::StrokeRoundedRect:
      return "stroke rounded " + rectText(rect) + " r=" + ui::formatNumber(radius) + lineColorText(strokeColor);
  }
  // Reached only for a kind outside the enum.
  return {};
}

RoundedView::RoundedView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<RoundedView> RoundedView::initWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<RoundedView>(frame);
  view->setBackgroundColor(ui::Color::clear());
  // Decided at creation, so a later template change does not switch this view.
  view->drawsOutline_ = TemplateModel::templateStype() == 1;
  if (!view->drawsOutline_) {
    // 44 points narrower than the frame, 30 high, starting at y 6.
    view->imageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 6, frame.width() - 44, 30));
    view->imageView_->setName("searchBarImage");
    const std::string url = skin_image::url(&foundation::ResourceModel::search_bar);
    if (!url.empty()) ui::ImageLoading::setImageWithURL(view->imageView_, url);
    view->addSubview(view->imageView_);
  }
  return view;
}

std::vector<RoundedView::DrawCommand> RoundedView::drawRect(const ui::Rect& rect) const {
  if (!drawsOutline_) return {};
  // Only x comes from rect. y, width and height are fixed, so the box is always the frame's width
  // by 32, from y 4.
  const ui::Rect box(rect.minX(), 4, frame().width(), 32);
  std::vector<DrawCommand> out;
  DrawCommand clip;
  clip.kind = DrawCommand::Kind::ClipRoundedRect;
  clip.rect = box;
  // 12 for the 32-high box, while the stroke below uses 16.
  clip.radius = (box.height() - 8) / 2;
  out.push_back(clip);
  DrawCommand shadow;
  shadow.kind = DrawCommand::Kind::Shadow;
  shadow.offset = ui::Point{0, 1};
  shadow.radius = 2;
  out.push_back(shadow);
  DrawCommand width;
  width.kind = DrawCommand::Kind::LineWidth;
  width.lineWidth = 0.5;
  out.push_back(width);
  DrawCommand stroke;
  stroke.kind = DrawCommand::Kind::StrokeRoundedRect;
  stroke.rect = box;
  stroke.radius = box.height() / 2;
  // Copies the line colour at call time, so the colour must be set before drawing to appear in the
  // commands.
  stroke.strokeColor = lineColor_;
  out.push_back(stroke);
  out.push_back(stroke);
  return out;
}

std::string RoundedView::describe() const {
  if (!drawsOutline_) return {};
  std::string out = "outline:";
  for (const auto& command : drawRect(bounds())) out += " [" + command.describe() + "]";
  return out;
}

}  // namespace shell
