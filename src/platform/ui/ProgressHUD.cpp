/*
 * Builds and places the progress overlay. The overlay fills the view it covers and holds a rounded
 * panel, and the panel holds the indicator and the text label. Every setter that can change size
 * or placement ends in relayout: contentSize measures the content, the content insets are added
 * around it, and the panel is placed at one of nine spots inside the margins. Showing adds the
 * overlay to the covered view and sizes it to that view's bounds. Dismissal removes it, either at
 * once or later from a main-loop timer that holds only a weak reference.
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>

#include "platform/ui/ActivityIndicatorView.h"

namespace ui {

namespace {

constexpr double kSpacing = 10;  // between indicator and text
constexpr double kIndicatorSide = 37;

const char* styleName(ProgressHUD::Style s) {
  switch (s) {
    case ProgressHUD::Style::ExtraLight: return "extraLight";
    case ProgressHUD::Style::Light: return "light";
    case ProgressHUD::Style::Dark: return "dark";
  }
  return "?";
}

const char* positionName(ProgressHUD::Position p) {
  static const char* names[] = {"center",      "topLeft",     "topCenter",
                                "topRight",    "centerLeft",  "centerRight",
                                "bottomLeft",  "bottomCenter", "bottomRight"};
  // The table is indexed by the enum's numeric value, so its order must match Position's values 0
  // to 8; any value outside that range gives "?".
  int i = int(p);
  return i >= 0 && i < 9 ? names[i] : "?";
}

const char* interactionName(ProgressHUD::InteractionType t) {
  switch (t) {
    case ProgressHUD::InteractionType::BlockAllTouches: return "blockAll";
    case ProgressHUD::InteractionType::BlockTouchesOnHUDView: return "blockPanel";
    case ProgressHUD::InteractionType::BlockNoTouches: return "blockNone";
  }
  return "?";
}

}  // namespace

std::shared_ptr<ProgressHUD> ProgressHUD::create(Style style) {
  return std::make_shared<ProgressHUD>(style);
}

// The overlay itself stays clear so only the panel is seen. Only the Dark style switches the text
// to white and uses the large white indicator; the other two keep black text and the gray
// indicator.
ProgressHUD::ProgressHUD(Style style) : style_(style) {
  setBackgroundColor(Color::clear());
  panel_ = std::make_shared<View>();
  panel_->setName("hudPanel");
  panel_->setCornerRadius(10);
  panel_->setClipsToBounds(true);
  Color text = Color::blackColor();
  switch (style) {
    case Style::ExtraLight:
      panel_->setBackgroundColor(Color::white(0.97, 0.98));
      break;
    case Style::Light:
      panel_->setBackgroundColor(Color::white(0.9, 0.95));
      break;
    case Style::Dark:
      panel_->setBackgroundColor(Color::white(0.1, 0.85));
      text = Color::whiteColor();
      break;
  }
  addSubview(panel_);

  auto indicator = std::make_shared<ActivityIndicatorView>(
      style == Style::Dark ? ActivityIndicatorView::Style::WhiteLarge
                           : ActivityIndicatorView::Style::Gray);
  indicator->setFrame(Rect(0, 0, kIndicatorSide, kIndicatorSide));
  indicator->startAnimating();
  indicator_ = indicator;
  panel_->addSubview(indicator_);

  textLabel_ = std::make_shared<Label>();
  textLabel_->setTextColor(text);
  textLabel_->setFont(Font::system(16));
  textLabel_->setTextAlignment(TextAlignment::Center);
  // Zero lines lets the label wrap to as many lines as it needs, which contentSize relies on when
  // it asks for a fitting height at a limited width.
  textLabel_->setNumberOfLines(0);
  textLabel_->setHidden(true);
  panel_->addSubview(textLabel_);
}

ProgressHUD::~ProgressHUD() { cancelScheduledDismissal(); }

const std::string& ProgressHUD::text() const { return textLabel_->text(); }

void ProgressHUD::setText(const std::string& text) {
  textLabel_->setText(text);
  textLabel_->setHidden(text.empty());
  relayout();
}

void ProgressHUD::setInteractionType(InteractionType type) {
  interaction_ = type;
  // BlockNoTouches turns user interaction off, so the overlay lets every touch through; both
  // blocking types turn it on, and takesTouchAt then decides which points are taken.
  setUserInteractionEnabled(type != InteractionType::BlockNoTouches);
}

void ProgressHUD::setPosition(Position position) {
  position_ = position;
  relayout();
}

void ProgressHUD::setIndicatorView(std::shared_ptr<View> indicator) {
  if (indicator_) indicator_->removeFromSuperview();
  indicator_ = std::move(indicator);
  if (indicator_) panel_->addSubview(indicator_);
  relayout();
}

void ProgressHUD::setContentInsets(const EdgeInsets& insets) {
  contentInsets_ = insets;
  relayout();
}

void ProgressHUD::setMarginInsets(const EdgeInsets& insets) {
  marginInsets_ = insets;
  relayout();
}

Rect ProgressHUD::panelFrame() const { return panel_->frame(); }

// Width is the larger of the indicator and text widths; height is indicator height, plus kSpacing,
// plus text height. With a 320-wide overlay and insets of 20, maxText is 320 - 40 - 40 = 240. A
// 37-square indicator over text measuring 200 by 19 gives 200 by 37 + 10 + 19 = 66.
Size ProgressHUD::contentSize() const {
  const Rect area = bounds();
  double maxText = area.width() - marginInsets_.left - marginInsets_.right -
                   contentInsets_.left - contentInsets_.right;
  Size size;
  if (indicator_) size = indicator_->frame().size;
  if (!textLabel_->text().empty()) {
    // Negative room is measured as 0, and the width cap only applies when the room is positive, so
    // a too-narrow overlay leaves the text at its natural width.
    Size textSize = textLabel_->sizeThatFits({std::max(0.0, maxText), 0});
    if (maxText > 0) textSize.width = std::min(textSize.width, maxText);
    size.width = std::max(size.width, textSize.width);
    size.height += (indicator_ ? kSpacing : 0) + textSize.height;
  }
  return size;
}

// Continuing the example with bounds of 320 by 568 and content of 200 by 66, the panel is 240 by
// 106. At Center, x = (20 + 300 - 240) / 2 = 40 and y = (20 + 548 - 106) / 2 = 231.
void ProgressHUD::relayout() {
  const Rect area = bounds();
  const Size content = contentSize();
  const double w = content.width + contentInsets_.left + contentInsets_.right;
  const double h = content.height + contentInsets_.top + contentInsets_.bottom;

  // The panel stays inside the covered view less the margins.
  const double minX = area.minX() + marginInsets_.left;
  const double maxX = area.maxX() - marginInsets_.right;
  const double minY = area.minY() + marginInsets_.top;
  const double maxY = area.maxY() - marginInsets_.bottom;
  double x = 0, y = 0;
  switch (position_) {
    case Position::TopLeft:
    case Position::CenterLeft:
    case Position::BottomLeft:
      x = minX;
      break;
    case Position::TopRight:
    case Position::CenterRight:
    case Position::BottomRight:
      // The panel's right edge sits at maxX; nothing clamps x, so a panel wider than the room
      // starts left of minX.
      x = maxX - w;
      break;
    default:
      x = (minX + maxX - w) / 2;
  }
  switch (position_) {
    case Position::TopLeft:
    case Position::TopCenter:
    case Position::TopRight:
      y = minY;
      break;
    case Position::BottomLeft:
    case Position::BottomCenter:
    case Position::BottomRight:
      y = maxY - h;
      break;
    default:
      y = (minY + maxY - h) / 2;
  }
  panel_->setFrame(Rect(x, y, w, h));

  double top = contentInsets_.top;
  if (indicator_) {
    Size s = indicator_->frame().size;
    indicator_->setFrame(Rect(contentInsets_.left + (content.width - s.width) / 2, top, s.width,
                              s.height));
    top += s.height + kSpacing;
  }
  if (!textLabel_->text().empty()) {
    // The label gets the height left after the indicator and spacing, which is the measured text
    // height. It also gets the full content width, so centred lines sit under the centred
    // indicator.
    double textHeight = content.height - (indicator_ ? indicator_->frame().height() + kSpacing : 0);
    textLabel_->setFrame(Rect(contentInsets_.left, top, content.width, textHeight));
  }
}

void ProgressHUD::layoutSubviews() {
  // Resizing to the superview's bounds first keeps the overlay covering its host when the host
  // changes size.
  if (auto host = superview()) setFrame(host->bounds());
  relayout();
}

void ProgressHUD::showInView(const std::shared_ptr<View>& view, bool animated) {
  if (!view) return;
  // Only a move to a different view detaches and re-adds the overlay; showing again in the same
  // view just refreshes its frame, interaction flag and layout.
  if (superviewPtr() != view.get()) {
    removeFromSuperview();
    view->addSubview(shared_from_this());
  }
  setFrame(view->bounds());
  setInteractionType(interaction_);
  visible_ = true;
  relayout();
}

void ProgressHUD::dismiss(bool animated) {
  cancelScheduledDismissal();
  lastDismissAnimated_ = animated;
  visible_ = false;
  // Keep this overlay alive while it leaves the tree.
  auto self = shared_from_this();
  removeFromSuperview();
}

// The callback captures only a weak reference, so a pending timer does not keep the overlay alive;
// negative delays count as zero.
void ProgressHUD::dismissAfterDelay(double seconds, bool animated) {
  cancelScheduledDismissal();
  std::weak_ptr<ProgressHUD> weak = sharedAs<ProgressHUD>();
  dismissTimer_ = base::MainLoop::main().after(base::Seconds(std::max(0.0, seconds)),
                                               [weak, animated] {
                                                 if (auto hud = weak.lock()) {
                                                   // The id is cleared before dismiss, so dismiss's
                                                   // cancelScheduledDismissal does not try to cancel
                                                   // the timer that is already firing.
                                                   hud->dismissTimer_.reset();
                                                   hud->dismiss(animated);
                                                 }
                                               });
}

void ProgressHUD::cancelScheduledDismissal() {
  if (dismissTimer_) {
    base::MainLoop::main().cancel(*dismissTimer_);
    dismissTimer_.reset();
  }
}

bool ProgressHUD::takesTouchAt(Point point) const {
  if (!visible_ || !superviewPtr() || isHidden()) return false;
  switch (interaction_) {
    case InteractionType::BlockAllTouches:
      return frame().contains(point);
    case InteractionType::BlockTouchesOnHUDView: {
      Rect panel = panelFrame();
      // The panel frame is in the overlay's coordinates while point is in the covered view's, so
      // the overlay's origin is added; for an overlay at origin 0,0 this adds nothing.
      panel.origin.x += frame().minX();
      panel.origin.y += frame().minY();
      return panel.contains(point);
    }
    case InteractionType::BlockNoTouches:
      return false;
  }
  return false;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::hudsForView(const View& view) {
  std::vector<std::shared_ptr<ProgressHUD>> huds;
  for (const auto& sub : view.subviews())
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) huds.push_back(hud);
  return huds;
}

void ProgressHUD::dismissAllInView(const View& view, bool animated) {
  // hudsForView returns a separate vector of owning pointers, so overlays leaving view's subviews
  // during dismiss neither disturb the loop nor get destroyed mid-call.
  for (const auto& hud : hudsForView(view)) hud->dismiss(animated);
}

std::string ProgressHUD::describe() const {
  std::string out = std::string("style=") + styleName(style_) + " position=" +
                    positionName(position_) + " touches=" + interactionName(interaction_);
  if (!text().empty()) out += " text=\"" + text() + "\"";
  if (!indicator_) out += " noIndicator";
  out += " panel=" + panelFrame().toString();
  return out;
}

}  // namespace ui
