/*
 * Keeps the headless view tree. Each view owns its subviews through shared pointers and points
 * back to its parent through a raw pointer, which insertion, detaching and the destructor keep in
 * step. Inserting a new child runs the move hooks in a fixed order and marks layout as needed.
 * layoutIfNeeded resolves layout rules before layoutSubviews and then recurses into a copy of the
 * children. Text focus is one process-wide weak slot shared by every view, so a destroyed
 * responder reads as no responder.
 */
#include "platform/ui/View.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <typeinfo>

#include "platform/ui/Window.h"

namespace ui {

namespace {
// A function-local static, so the slot exists on first use. Being weak, it never keeps a removed
// view alive.
std::weak_ptr<View>& firstResponderSlot() {
  static std::weak_ptr<View> slot;
  return slot;
}
}  // namespace

// Falls back to the mangled name when demangling fails. Only the text after the last "::" is kept,
// wherever that sits in the name.
std::string className(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : type.name();
  // __cxa_demangle allocates with malloc, and freeing a null result does nothing.
  std::free(demangled);
  auto colon = name.rfind("::");
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

View::View() = default;
View::View(const Rect& frame) : frame_(frame) {}

// Children can outlive this view through other owners, so their back pointers are cleared here.
View::~View() {
  for (auto& child : subviews_) child->superview_ = nullptr;
}

std::string View::kind() const { return className(typeid(*this)); }
std::string View::describe() const { return {}; }

void View::setFrame(const Rect& frame) {
  // Only a size change marks layout; moving the origin alone does not.
  if (frame.size != frame_.size) needsLayout_ = true;
  frame_ = frame;
}

Rect View::bounds() const { return Rect(0, 0, frame_.size.width, frame_.size.height); }

// Example: a 100x40 frame centred at (200,100) gets its origin at (150,80).
void View::setCenter(Point c) {
  setFrame(Rect(c.x - frame_.size.width / 2, c.y - frame_.size.height / 2, frame_.size.width, frame_.size.height));
}

// Adds each ancestor's origin minus its bounds origin. Example: a view at (10,10), inside a parent
// at (50,0), inside a root at (0,0), gives (60,10).
Rect View::frameInWindow() const {
  Rect r = frame_;
  for (const View* p = superview_; p; p = p->superview_) {
    Rect b = p->bounds();
    r.origin.x += p->frame_.origin.x - b.origin.x;
    r.origin.y += p->frame_.origin.y - b.origin.y;
  }
  return r;
}

// An alpha up to 0.01 already counts as invisible, not just zero.
bool View::isVisibleInTree() const {
  for (const View* v = this; v; v = v->superview_) {
    if (v->hidden_ || v->alpha_ <= 0.01) return false;
  }
  return true;
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

// Null, self and ancestors are ignored without a warning. Re-inserting a current child only
// reorders it: no hooks run and layout is not marked.
void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
  if (!view || view.get() == this) return;
  // Adding an ancestor would make a cycle of strong references.
  if (isDescendantOf(view.get())) return;
  auto keep = view;  // the old parent may hold the last reference
  if (view->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t oldIndex = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // Erasing the old entry shifts later slots down by one. Example: with [A,B,C], moving A to
    // index 3 leaves [B,C] and index 2, which gives [B,C,A].
    if (index > oldIndex) --index;
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    return;
  }
  view->willMoveToSuperview(this);
  // The old parent lets go first, so a view is never in two subview lists.
  if (view->superview_) view->superview_->detachChild(view.get());
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  didAddSubview(view.get());
  view->didMoveToSuperview();
  needsLayout_ = true;
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  // An unknown sibling falls back to adding the view on top.
  if (it == subviews_.end()) return addSubview(view);
  insertSubview(view, static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  if (it == subviews_.end()) return addSubview(view);
  // The +1 puts the view directly in front of the sibling.
  insertSubview(view, static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::detachChild(View* child) {
  willRemoveSubview(child);
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == child; });
  if (it == subviews_.end()) return;
  // The back pointer is cleared before the strong reference is erased, so the child never points
  // at a parent that no longer lists it.
  child->superview_ = nullptr;
  // Rules that tie the leaving view to this one no longer apply.
  std::erase_if(constraints_, [&](const std::shared_ptr<LayoutConstraint>& c) {
    return c->firstItemPtr() == child || c->secondItemPtr() == child;
  });
  // Holds the child until this function returns, since erasing may drop its last owner.
  auto keep = *it;
  subviews_.erase(it);
  needsLayout_ = true;
}

void View::removeFromSuperview() {
  if (!superview_) return;
  // Keeps this view alive through detachChild until didMoveToSuperview has run. Focus is given up
  // before the move hooks.
  auto keep = weak_from_this().lock();
  if (isFirstResponder()) resignFirstResponder();
  willMoveToSuperview(nullptr);
  superview_->detachChild(this);
  didMoveToSuperview();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  // Only direct subviews are moved, through insertSubview's reorder path, so no move hooks fire.
  if (view && view->superview_ == this) insertSubview(view, subviews_.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  if (view && view->superview_ == this) insertSubview(view, 0);
}

std::shared_ptr<View> View::superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }

bool View::isDescendantOf(const View* ancestor) const {
  // The loop starts at the view itself, so a view counts as its own descendant.
  for (const View* v = this; v; v = v->superview_) {
    if (v == ancestor) return true;
  }
  return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Pre-order, depth first. With the default tag of 0, asking for 0 returns this view.
  if (tag_ == tag) return weak_from_this().lock();
  for (auto& child : subviews_) {
    if (auto found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

Window* View::window() const {
  const View* top = this;
  while (top->superview_) top = top->superview_;
  // Null when the root of the tree is not a Window.
  return dynamic_cast<Window*>(const_cast<View*>(top));
}

void View::sizeToFit() {
  Size s = sizeThatFits(frame_.size);
  // Keeps the origin and takes the size sizeThatFits gives for the current size.
  setFrame(Rect(frame_.origin, s));
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& c) {
  if (!c) return;
  // A duplicate rule is not added twice, but layout is still marked.
  if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end()) constraints_.push_back(c);
  needsLayout_ = true;
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
  for (auto& c : cs) addConstraint(c);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
  std::erase(constraints_, c);
  needsLayout_ = true;
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
  auto copy = cs;  // callers may pass this view's own list
  for (auto& c : copy) removeConstraint(c);
}

// needsLayout_ is not checked: every call resolves and lays out the whole subtree, then clears the
// flag.
void View::layoutIfNeeded() {
  resolveConstraints();
  layoutSubviews();
  needsLayout_ = false;
  // Copy: layoutSubviews of a child may add or remove siblings.
  auto children = subviews_;
  for (auto& child : children) child->layoutIfNeeded();
}

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  auto current = firstResponderSlot().lock();
  if (current.get() == this) return true;
  // If the current responder refuses to resign, focus stays where it is and this call fails.
  if (current && !current->resignFirstResponder()) return false;
  firstResponderSlot() = weak_from_this();
  return true;
}

bool View::resignFirstResponder() {
  // The base always agrees to resign. Overrides may return false, which becomeFirstResponder
  // honours.
  if (isFirstResponder()) firstResponderSlot().reset();
  return true;
}

bool View::isFirstResponder() const {
  auto current = firstResponderSlot().lock();
  return current && current.get() == this;
}

std::shared_ptr<View> View::currentFirstResponder() { return firstResponderSlot().lock(); }

bool View::endEditing() {
  auto current = firstResponderSlot().lock();
  // Only resigns focus held inside this subtree, this view included.
  if (current && current->isDescendantOf(this)) return current->resignFirstResponder();
  return false;
}

}  // namespace ui

// ---- rule resolution -------------------------------------------------------------------------

namespace ui {

namespace {

// One axis of a box: lo is the left or top edge, hi the right or bottom edge, extent the size and
// mid the centre. Any of them may still be unknown.
struct Axis {
  std::optional<double> lo, hi, extent, mid;
  int fill() const { return int(lo.has_value()) + int(hi.has_value()) + int(extent.has_value()) + int(mid.has_value()); }
  bool solved() const { return lo && extent; }
  // Completes the axis from any two known values. Returns whether something was added.
  bool derive() {
    int before = fill();
    // Two passes, because a value found late in the first pass feeds rules earlier in the loop.
    // Example: lo=10 and mid=30 give extent=40 in pass one, then hi=50 in pass two.
    for (int pass = 0; pass < 2; ++pass) {
      if (lo && extent) {
        if (!hi) hi = *lo + *extent;
        if (!mid) mid = *lo + *extent / 2;
      }
      if (hi && extent && !lo) lo = *hi - *extent;
      if (lo && hi && !extent) extent = *hi - *lo;
      if (mid && extent && !lo) lo = *mid - *extent / 2;
      if (lo && mid && !extent) extent = 2 * (*mid - *lo);
      if (hi && mid && !extent) extent = 2 * (*hi - *mid);
    }
    return fill() != before;
  }
};

struct Box {
  Axis h, v;
};

// Leading and Trailing share slots with Left and Right. Any other attribute gets a shared empty
// dummy, which is reset on every call, so what is written there is lost.
std::optional<double>& slot(Box& b, LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading: return b.h.lo;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing: return b.h.hi;
    case LayoutAttribute::Width: return b.h.extent;
    case LayoutAttribute::CenterX: return b.h.mid;
    case LayoutAttribute::Top: return b.v.lo;
    case LayoutAttribute::Bottom: return b.v.hi;
    case LayoutAttribute::Height: return b.v.extent;
    case LayoutAttribute::CenterY: return b.v.mid;
    default: break;
  }
  static std::optional<double> none;
  none.reset();
  return none;
}

// Starts from a fully known rect; derive fills in hi and mid.
Box boxOf(const Rect& r) {
  Box b;
  b.h.lo = r.x();
  b.h.extent = r.width();
  b.v.lo = r.y();
  b.v.extent = r.height();
  b.h.derive();
  b.v.derive();
  return b;
}

}  // namespace

// Solves by propagation. The rules give values to unknown slots, the boxes complete themselves,
// and this repeats until nothing changes. The views that are solved then get their frames.
void View::resolveConstraints() {
  // Rules held here, plus the size rules that direct subviews hold about themselves.
  std::vector<LayoutConstraint*> rules;
  for (auto& c : constraints_)
    if (c->isActive()) rules.push_back(c.get());
  for (auto& child : subviews_) {
    for (auto& c : child->constraints_) {
      // Only a child's rules about itself are taken, that is, rules with no second item or with
      // the child as both items.
      if (c->isActive() && c->firstItemPtr() == child.get() &&
          (!c->secondItemPtr() || c->secondItemPtr() == child.get()))
        rules.push_back(c.get());
    }
  }
  if (rules.empty()) return;

  std::map<const View*, Box> boxes;
  std::vector<View*> solving;
  boxes[this] = boxOf(Rect(0, 0, frame_.size.width, frame_.size.height));
  // Null items (constant-only rules), this view and its direct subviews take part. Rules that name
  // any other view are skipped.
  auto involved = [&](const View* v) -> bool {
    if (!v) return true;
    if (v == this) return true;
    return v->superview_ == this;
  };
  for (auto* c : rules) {
    for (const View* v : {c->firstItemPtr(), c->secondItemPtr()}) {
      if (!v || boxes.count(v) || !involved(v)) continue;
      auto* mv = const_cast<View*>(v);
      // Views that translate their mask stay at their current frame and only feed values. The
      // others start empty and are solved.
      if (mv->translatesMask_) {
        boxes[v] = boxOf(mv->frame_);
      } else {
        boxes[v] = Box{};
        solving.push_back(mv);
      }
    }
  }
  if (solving.empty()) return;

  auto known = [&](const View* v, LayoutAttribute a) -> std::optional<double> { return slot(boxes[v], a); };
  // A known slot is never overwritten, so the first rule to reach a slot wins.
  auto set = [&](const View* v, LayoutAttribute a, double value) -> bool {
    if (v == this) return false;  // this view's own size comes from its superview
    auto& s = slot(boxes[v], a);
    if (s) return false;
    s = value;
    return true;
  };
  auto apply = [&](bool inequalities) {
    bool changed = false;
    for (auto* c : rules) {
      if ((c->relation() != LayoutRelation::Equal) != inequalities) continue;
      const View* a = c->firstItemPtr();
      const View* b = c->secondItemPtr();
      if (!involved(a) || !involved(b) || !a) continue;
      // A rule without a second item sets the first attribute to the constant.
      if (!b || c->secondAttribute() == LayoutAttribute::NotAnAttribute) {
        changed |= set(a, c->firstAttribute(), c->constant());
        continue;
      }
      auto av = known(a, c->firstAttribute());
      auto bv = known(b, c->secondAttribute());
      // Forward: a = m*b + c. Example: Width = 0.5 * a parent Width of 320, plus 10, gives 170.
      // Backward: b = (a - c) / m, skipped when m is 0.
      if (bv && !av) {
        changed |= set(a, c->firstAttribute(), c->multiplier() * *bv + c->constant());
      } else if (av && !bv && c->multiplier() != 0) {
        changed |= set(b, c->secondAttribute(), (*av - c->constant()) / c->multiplier());
      }
    }
    // The boxes are completed after the rules, and any new value asks for another round.
    for (auto* v : solving) {
      changed |= boxes[v].h.derive();
      changed |= boxes[v].v.derive();
    }
    return changed;
  };
  auto settle = [&] {
    // At most 32 rounds; stops as soon as a round adds nothing.
    for (int i = 0; i < 32 && apply(false); ++i) {
    }
  };
  settle();
  // Inequalities only decide what equalities left open.
  for (int i = 0; i < 8 && apply(true); ++i) settle();
  // What stays open keeps the view's current size, then its current position.
  for (auto* v : solving) {
    Box& b = boxes[v];
    // sizeThatFits by default returns the current size.
    if (!b.h.solved() && !b.h.extent) b.h.extent = v->sizeThatFits(v->frame_.size).width;
    if (!b.v.solved() && !b.v.extent) b.v.extent = v->sizeThatFits(v->frame_.size).height;
  }
  // Settling again lets the fallback extents turn known hi or mid values into positions.
  settle();
  for (auto* v : solving) {
    Box& b = boxes[v];
    if (!b.h.lo) b.h.lo = v->frame_.x();
    if (!b.v.lo) b.v.lo = v->frame_.y();
    // Both lo and extent are set by now. Negative sizes clamp to 0, and setFrame marks layout when
    // the size changes.
    v->setFrame(Rect(*b.h.lo, *b.v.lo, std::max(0.0, *b.h.extent), std::max(0.0, *b.v.extent)));
  }
}

}  // namespace ui
