#pragma once
// One layout rule between two views: item.attribute (relation) other.attribute * multiplier + constant.
// The holding view resolves the equalities among itself and its subviews in layoutIfNeeded().
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

enum class LayoutAttribute {
  NotAnAttribute,
  Left,
  Right,
  Top,
  Bottom,
  Leading,
  Trailing,
  Width,
  Height,
  CenterX,
  CenterY,
};

enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

// Options of a visual-format rule set.
enum LayoutFormatOptions : unsigned {
  LayoutFormatNone = 0,
  LayoutFormatAlignAllLeft = 1u << 1,
  LayoutFormatAlignAllRight = 1u << 2,
  LayoutFormatAlignAllTop = 1u << 3,
  LayoutFormatAlignAllBottom = 1u << 4,
  LayoutFormatAlignAllLeading = 1u << 5,
  LayoutFormatAlignAllTrailing = 1u << 6,
  LayoutFormatAlignAllCenterX = 1u << 9,
  LayoutFormatAlignAllCenterY = 1u << 10,
};

class LayoutConstraint {
 public:
  LayoutConstraint(const std::shared_ptr<View>& item, LayoutAttribute attribute, LayoutRelation relation,
                   const std::shared_ptr<View>& other, LayoutAttribute otherAttribute, double multiplier,
                   double constant);

  static std::shared_ptr<LayoutConstraint> make(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                                LayoutRelation relation, const std::shared_ptr<View>& other,
                                                LayoutAttribute otherAttribute, double multiplier = 1,
                                                double constant = 0);

  // The rules of a visual format such as "H:|-0-[bar]-0-|" or "V:|[webView][bar(==44)]|".
  // Supported: an optional "H:"/"V:" orientation, "|" for the superview, "[name]" and
  // "[name(==N)]" / "[name(N)]" / "[name(>=N)]" / "[name(<=N)]", and connections "" (0 between
  // a view and its superview, 0 between views), "-" (standard: 20 to the superview, 8 between
  // views) and "-N-". A malformed format or an unknown name yields no rules and a log line.
  static std::vector<std::shared_ptr<LayoutConstraint>> constraintsWithVisualFormat(
      const std::string& format, unsigned options, const std::map<std::string, std::shared_ptr<View>>& views);

  std::shared_ptr<View> firstItem() const { return item_.lock(); }
  std::shared_ptr<View> secondItem() const { return other_.lock(); }
  const View* firstItemPtr() const { return itemPtr_; }
  const View* secondItemPtr() const { return otherPtr_; }
  LayoutAttribute firstAttribute() const { return attribute_; }
  LayoutAttribute secondAttribute() const { return otherAttribute_; }
  LayoutRelation relation() const { return relation_; }
  double multiplier() const { return multiplier_; }
  double constant() const { return constant_; }
  void setConstant(double c) { constant_ = c; }
  bool isActive() const { return active_; }
  void setActive(bool a) { active_ = a; }
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string id) { identifier_ = std::move(id); }

  std::string toString() const;

 private:
  std::weak_ptr<View> item_;
  std::weak_ptr<View> other_;
  const View* itemPtr_ = nullptr;
  const View* otherPtr_ = nullptr;
  LayoutAttribute attribute_;
  LayoutRelation relation_;
  LayoutAttribute otherAttribute_;
  double multiplier_;
  double constant_;
  bool active_ = true;
  std::string identifier_;
};

const char* attributeName(LayoutAttribute a);

}  // namespace ui
