/*
 * Builds layout rules that tie one view's attribute to another view's attribute or to a constant,
 * prints them, and parses a visual-format string into a list of them. Each rule keeps weak
 * references to its views and also raw pointers taken at construction, so it can still print and
 * compare views after they are gone. The parser strips whitespace and reads an orientation prefix.
 * It then walks the bracketed views left to right, emitting size, spacing, superview-edge and
 * alignment rules. Any error throws away everything built so far.
 */
#include "platform/ui/LayoutConstraint.h"

#include <cctype>
#include <cstdlib>

#include "platform/base/Log.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

// An enum value outside the listed cases falls through the switch and prints as "?".
const char* attributeName(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::NotAnAttribute: return "none";
    case LayoutAttribute::Left: return "left";
    case LayoutAttribute::Right: return "right";
    case LayoutAttribute::Top: return "top";
    case LayoutAttribute::Bottom: return "bottom";
    case LayoutAttribute::Leading: return "leading";
    case LayoutAttribute::Trailing: return "trailing";
    case LayoutAttribute::Width: return "width";
    case LayoutAttribute::Height: return "height";
    case LayoutAttribute::CenterX: return "centerX";
    case LayoutAttribute::CenterY: return "centerY";
  }
  return "?";
}

// Without a second view the second attribute is forced to NotAnAttribute, whatever was passed. The
// raw pointers keep identity and printing working after the weak references expire.
LayoutConstraint::LayoutConstraint(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                   LayoutRelation relation, const std::shared_ptr<View>& other,
                                   LayoutAttribute otherAttribute, double multiplier, double constant)
    : item_(item),
      other_(other),
      itemPtr_(item.get()),
      otherPtr_(other.get()),
      attribute_(attribute),
      relation_(relation),
      otherAttribute_(other ? otherAttribute : LayoutAttribute::NotAnAttribute),
      multiplier_(multiplier),
      constant_(constant) {}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                                         LayoutRelation relation, const std::shared_ptr<View>& other,
                                                         LayoutAttribute otherAttribute, double multiplier,
                                                         double constant) {
  return std::make_shared<LayoutConstraint>(item, attribute, relation, other, otherAttribute, multiplier, constant);
}

// Prints item.attribute and the relation, then either other.attribute or just the constant. " * m"
// is added only when m is not 1, and " + c" only when c is not 0, so a plain spacing rule reads
// like b.leading == a.trailing + 10.
std::string LayoutConstraint::toString() const {
  auto name = [](const View* v) {
    if (!v) return std::string("-");
    return v->name().empty() ? v->kind() : v->name();
  };
  // Any relation other than Equal or LessThanOrEqual prints as ">=".
  std::string rel = relation_ == LayoutRelation::Equal ? "==" : relation_ == LayoutRelation::LessThanOrEqual ? "<=" : ">=";
  std::string s = name(itemPtr_) + "." + attributeName(attribute_) + " " + rel + " ";
  if (otherPtr_) {
    s += name(otherPtr_) + "." + attributeName(otherAttribute_);
    if (multiplier_ != 1) s += " * " + formatNumber(multiplier_);
    if (constant_ != 0) s += " + " + formatNumber(constant_);
  } else {
    s += formatNumber(constant_);
  }
  return s;
}

namespace {

// Cursor over the stripped format. It holds a reference, so the string must outlive it. peek
// returns '\0' at the end, so lookahead never reads past the string.
struct FormatParser {
  const std::string& s;
  std::size_t pos = 0;

  bool eof() const { return pos >= s.size(); }
  char peek() const { return eof() ? '\0' : s[pos]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos;
    return true;
  }
  bool number(double& out) {
    std::size_t start = pos;
    while (!eof() && (std::isdigit(static_cast<unsigned char>(s[pos])) || s[pos] == '.')) ++pos;
    if (start == pos) return false;
    out = std::strtod(s.substr(start, pos - start).c_str(), nullptr);
    return true;
  }
  // A connection: "" (adjacent, gap 0), "-" (standard gap), "-N-" (gap N).
  // Returns false on a malformed connection. `standard` is set for "-".
  bool connection(double& gap, bool& standard) {
    gap = 0;
    standard = false;
    // No dash means the neighbours touch: gap 0, not standard.
    if (!take('-')) return true;
    // A digit after the dash starts an explicit gap that a second dash must close; "-12-" gives
    // gap 12.
    if (std::isdigit(static_cast<unsigned char>(peek()))) {
      if (!number(gap)) return false;
      return take('-');
    }
    standard = true;
    return true;
  }
};

}  // namespace

// Works in one pass. "H:|-[a]-10-[b]|" yields a.leading == super.leading + 20, b.leading ==
// a.trailing + 10 and super.trailing == b.trailing + 0.
std::vector<std::shared_ptr<LayoutConstraint>> LayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, unsigned options, const std::map<std::string, std::shared_ptr<View>>& views) {
  using Rules = std::vector<std::shared_ptr<LayoutConstraint>>;
  Rules rules;
  // Any failure logs the whole format and returns an empty list, so rules already collected for
  // earlier views are dropped.
  auto fail = [&](const std::string& why) {
    base::log::warn("layout format \"{}\" not understood: {}", format, why);
    return Rules{};
  };

  // Whitespace is removed first, so "[a] - [b]" parses like "[a]-[b]", and reported offsets refer
  // to the stripped string.
  std::string body;
  for (char c : format)
    if (!std::isspace(static_cast<unsigned char>(c))) body += c;
  bool vertical = false;
  if (body.rfind("V:", 0) == 0) {
    vertical = true;
    body = body.substr(2);
  } else if (body.rfind("H:", 0) == 0) {
    body = body.substr(2);
  }
  const LayoutAttribute lead = vertical ? LayoutAttribute::Top : LayoutAttribute::Leading;
  const LayoutAttribute trail = vertical ? LayoutAttribute::Bottom : LayoutAttribute::Trailing;
  const LayoutAttribute extent = vertical ? LayoutAttribute::Height : LayoutAttribute::Width;

  FormatParser p{body};
  bool leadingSuper = p.take('|');
  double gap = 0;
  bool standard = false;
  if (leadingSuper && !p.connection(gap, standard)) return fail("bad connection");

  std::vector<std::shared_ptr<View>> chain;
  std::shared_ptr<View> superview;
  // The superview comes from the first view that needs it and is cached. The trailing edge
  // therefore reuses the first view's superview when a leading bar was present.
  auto needSuper = [&](const std::shared_ptr<View>& v) {
    if (!superview) superview = v->superview();
    return superview != nullptr;
  };

  bool first = true;
  while (p.peek() == '[') {
    p.take('[');
    std::string name;
    while (!p.eof() && p.peek() != '(' && p.peek() != ']') name += body[p.pos++];
    auto it = views.find(name);
    if (it == views.end() || !it->second) return fail("no view named \"" + name + "\"");
    auto view = it->second;
    if (p.take('(')) {
      while (true) {
        // A bare number, as in "(44)", means equality.
        LayoutRelation rel = LayoutRelation::Equal;
        if (p.take('=')) {
          if (!p.take('=')) return fail("bad predicate");
        } else if (p.take('>')) {
          if (!p.take('=')) return fail("bad predicate");
          rel = LayoutRelation::GreaterThanOrEqual;
        } else if (p.take('<')) {
          if (!p.take('=')) return fail("bad predicate");
          rel = LayoutRelation::LessThanOrEqual;
        }
        double value = 0;
        if (!p.number(value)) return fail("bad predicate value");
        // Each predicate becomes a size rule with no second view; "(>=50)" gives width >= 50
        // horizontally or height >= 50 vertically.
        rules.push_back(make(view, extent, rel, nullptr, LayoutAttribute::NotAnAttribute, 1, value));
        if (p.take(',')) continue;
        if (!p.take(')')) return fail("unclosed predicate");
        break;
      }
    }
    if (!p.take(']')) return fail("unclosed view");

    if (first) {
      if (leadingSuper) {
        if (!needSuper(view)) return fail("\"" + name + "\" has no superview");
        // A standard gap to the superview edge is 20.
        double g = standard ? 20 : gap;
        rules.push_back(make(view, lead, LayoutRelation::Equal, superview, lead, 1, g));
      }
    } else {
      // Uses the connection read after the previous view; a standard gap between views is 8.
      double g = standard ? 8 : gap;
      rules.push_back(make(view, lead, LayoutRelation::Equal, chain.back(), trail, 1, g));
      if (options != LayoutFormatNone) {
        static const std::pair<unsigned, LayoutAttribute> aligns[] = {
            {LayoutFormatAlignAllLeft, LayoutAttribute::Left},       {LayoutFormatAlignAllRight, LayoutAttribute::Right},
            {LayoutFormatAlignAllTop, LayoutAttribute::Top},         {LayoutFormatAlignAllBottom, LayoutAttribute::Bottom},
            {LayoutFormatAlignAllLeading, LayoutAttribute::Leading}, {LayoutFormatAlignAllTrailing, LayoutAttribute::Trailing},
            {LayoutFormatAlignAllCenterX, LayoutAttribute::CenterX}, {LayoutFormatAlignAllCenterY, LayoutAttribute::CenterY},
        };
        for (auto [flag, attr] : aligns) {
          // Alignment pairs each previous view with the new one, so a chain a, b, c gets a = b and
          // b = c for every flag set.
          if (options & flag) rules.push_back(make(chain.back(), attr, LayoutRelation::Equal, view, attr, 1, 0));
        }
      }
    }
    chain.push_back(view);
    first = false;
    if (!p.connection(gap, standard)) return fail("bad connection");
    if (p.take('|')) {
      if (!needSuper(view)) return fail("\"" + name + "\" has no superview");
      double g = standard ? 20 : gap;
      // The superview is the first item, so super.trailing == view.trailing + gap keeps the gap
      // inside the superview.
      rules.push_back(make(superview, trail, LayoutRelation::Equal, view, trail, 1, g));
      break;
    }
  }
  // A format with no bracketed view, such as "|-|", is an error.
  if (chain.empty()) return fail("no view");
  // Text after the trailing bar, or any character other than '[' between views, is reported with
  // its offset.
  if (!p.eof()) return fail("unexpected text at " + std::to_string(p.pos));
  return rules;
}

}  // namespace ui
