/*
 * Carries out the screen commands tap, type, key, pick, alert and press against the window that
 * the CommandRunner holds. Each command finds its target through a ViewQuery built over the window
 * and the page links, then acts through ViewQuery or the Driver. It ends either with runner.fail
 * and a message saying what went wrong and what could be used instead, or with runner.settle so
 * the application runs on after the action. Names given as text are resolved by `named`, which
 * turns a "KIND:TEXT" prefix into a filter by kind and reports a name that matches more than one
 * element with their tree numbers.
 */
#include "app/ScreenCommands.h"

#include <optional>
#include <utility>

#include "app/CommandRunner.h"
#include "app/OverflowTaps.h"
#include "app/PageLinks.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringPicker.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewQuery.h"

namespace app::screen_commands {

namespace {

using Arguments = CommandTable::Arguments;
using Element = ui::ViewQuery::Element;
using Kind = ui::ViewQuery::Kind;

std::string quote(const std::string& text) { return "\"" + text + "\""; }

bool isField(const Element& e) { return e.kind == Kind::Field || e.kind == Kind::SearchField; }

// A number above zero marks an element a finger can reach, and elements under a sheet or an
// overlay lack one. This decides both what whatIsThere lists and whether refused adds the
// alternatives.
bool reachable(const Element& e) { return e.number > 0; }

// "no elements here" or "elements here: ...": those a finger reaches (not what a sheet or an
// overlay covers), which `accept` takes.
std::string whatIsThere(const ui::ViewQuery& query, const std::function<bool(const Element&)>& accept,
                        const std::string& plural) {
  // An empty `accept` takes every reachable element. An empty string from labels means nothing
  // qualified, which gives the "no ... here" form.
  const std::string list = query.labels([&accept](const Element& e) { return reachable(e) && (!accept || accept(e)); });
  return list.empty() ? "no " + plural + " here" : plural + " here: " + list;
}

// "button "登录" (loginBtn) refused: an alert "提示" is showing"; for an element out of reach
// (under a sheet or an overlay), what can be tapped instead.
std::string refused(const ui::ViewQuery& query, const Element& element,
                    const std::function<bool(const Element&)>& accept = {}) {
  std::string why = std::string(ui::ViewQuery::kindName(element.kind)) + " " + ui::ViewQuery::label(element) + " " +
                    ui::ViewQuery::refusal(element);
  // Only an element out of reach gets the list of alternatives. A given `accept` (the field filter
  // from type) narrows that list to fields and names it "fields".
  if (!reachable(element)) why += " — " + whatIsThere(query, accept, accept ? "fields" : "elements");
  return why;
}

// The words that name a kind of element in "KIND:TEXT" ("tab:产品").
constexpr std::pair<Kind, const char*> kKindWords[] = {
    {Kind::Back, "back"},         {Kind::BarItem, "bar"},   {Kind::Tab, "tab"},         {Kind::Button, "button"},
    {Kind::Field, "field"},       {Kind::SearchField, "search"}, {Kind::Checkbox, "checkbox"},
    {Kind::Switch, "switch"},     {Kind::Segment, "segment"}, {Kind::Control, "control"}, {Kind::Row, "row"},
    {Kind::Item, "item"},         {Kind::AlertButton, "alert"}, {Kind::Link, "link"},
};

// Searches kKindWords in order. A kind with no word in the table is called "element".
const char* kindWord(Kind kind) {
  for (const auto& [k, word] : kKindWords)
    if (k == kind) return word;
  return "element";
}

// ""Peer0" names 2 elements: #3 link "Peer0" -> setting://x, #9 tab "Peer0" (tap #N, or
// link:Peer0 / tab:Peer0)"
std::string ambiguous(const std::string& text, const std::vector<const Element*>& named) {
  // The count comes from `named`, so the message always reports two or more elements.
  std::string out = quote(text) + " names " + std::to_string(named.size()) + " elements:";
  std::string kinds;
  for (std::size_t i = 0; i < named.size(); ++i) {
    const Element& e = *named[i];
    out += std::string(i ? ", #" : " #") + std::to_string(e.number) + " " + ui::ViewQuery::kindName(e.kind) + " " +
           ui::ViewQuery::label(e);
    // Only links show their target, because two links with the same text are told apart by where
    // they lead.
    if (e.kind == Kind::Link) out += " -> " + e.target;
    const std::string qualified = std::string(kindWord(e.kind)) + ":" + text;
    // `kinds` is searched as a string, so each distinct KIND:TEXT is offered once: two tabs and a
    // link named Peer0 give "tab:Peer0 / link:Peer0".
    if (kinds.find(qualified) == std::string::npos) kinds += (kinds.empty() ? "" : " / ") + qualified;
  }
  return out + " (tap #N, or " + kinds + ")";
}

// "link:产品" -> the kind and "产品"; nothing when the text has no known kind in front.
std::optional<std::pair<Kind, std::string>> qualified(const std::string& text) {
  const std::size_t colon = text.find(':');
  // No colon, or a colon at the very end ("tab:"), leaves the text unqualified. Only the first
  // colon splits, so "link:a:b" gives kind link and text "a:b".
  if (colon == std::string::npos || colon + 1 >= text.size()) return std::nullopt;
  const std::string word = text.substr(0, colon);
  for (const auto& [kind, name] : kKindWords)
    if (word == name) return std::make_pair(kind, text.substr(colon + 1));
  return std::nullopt;
}

// The one element `target` names among those `accept` takes ("KIND:TEXT" keeps to one kind
// when TEXT alone names nothing); null (with the failure said) when it names none or more
// than one.
const Element* named(CommandRunner& runner, const Arguments& args, const ui::ViewQuery& query,
                     const std::string& target, const std::function<bool(const Element&)>& accept,
                     const std::string& what, const std::string& plural) {
  std::string text = target;
  std::function<bool(const Element&)> filter = accept;
  // The prefix is honoured only when the whole target, colon included, names nothing, so an
  // element actually titled "tab:x" is still found by that title. The kind filter keeps `accept`
  // too, so a qualified name given to type still reaches only fields.
  if (auto kind = qualified(target); kind && !query.find(target, accept)) {
    text = kind->second;
    filter = [accept, k = kind->first](const Element& e) { return e.kind == k && (!accept || accept(e)); };
  }
  // More than one candidate is an error rather than a guess. With none, the lookup falls back to
  // find with the same filter.
  const auto candidates = query.candidates(text, filter);
  if (candidates.size() > 1) {
    runner.fail(args, ambiguous(text, candidates));
    return nullptr;
  }
  const Element* element = candidates.empty() ? query.find(text, filter) : candidates.front();
  // `what` is either empty or ends in a blank ("field "), so the message reads "no visible "x"" or
  // "no visible field "x"".
  if (!element) runner.fail(args, "no visible " + what + quote(target) + " — " + whatIsThere(query, accept, plural));
  return element;
}

void tap(CommandRunner& runner, const Arguments& args) {
  // A single argument is used as that word. With more than one, the command's whole text is the
  // target, so a title containing blanks can be given without quotes.
  const std::string target = args.size() == 1 ? args.word(0) : args.text();
  if (target.empty()) {
    runner.fail(args, "expected a title, a name or #N");
    return;
  }
  // An element of a list off the screen is scrolled to first, as a person would.
  if (!ui::ViewQuery::scrollToFind(runner.window(), target, {}, pageLinks())) {
    // When the full target finds nothing to scroll to and it carries a kind prefix, the scroll is
    // retried with the bare text, limited to that kind, which mirrors the fallback in `named`.
    if (auto kind = qualified(target))
      ui::ViewQuery::scrollToFind(
          runner.window(), kind->second, [k = kind->first](const Element& e) { return e.kind == k; }, pageLinks());
  }
  // The query is built only after scrolling, so the numbers and reachability it holds are those of
  // the scrolled screen.
  ui::ViewQuery query(runner.window(), pageLinks());
  const Element* element = named(runner, args, query, target, {}, "", "elements");
  if (!element) return;
  // The overlay state is taken before the tap. A tap the element itself refuses still counts when
  // it opened or closed the overflow overlay, which tapToggledOverlay judges against this earlier
  // state.
  const auto overlayBefore = overflow_taps::overlayShowing(runner.window());
  if (!ui::ViewQuery::tap(*element) && !overflow_taps::tapToggledOverlay(runner.window(), overlayBefore)) {
    runner.fail(args, refused(query, *element));
    return;
  }
  runner.settle();
}

void type(CommandRunner& runner, const Arguments& args) {
  if (args.empty()) {
    runner.fail(args, "expected a field (placeholder, name or #N) and the text");
    return;
  }
  const std::string target = args.word(0);
  // The first word is the field and everything after it is the text. A lone field gives an empty
  // text, which leaves the field empty.
  const std::string text = args.rest(1);
  ui::ViewQuery query(runner.window(), pageLinks());
  // isField admits plain and search fields alike, so no other kind of element can be typed into.
  const Element* element = named(runner, args, query, target, isField, "field ", "fields");
  if (!element) return;
  const long taken = ui::ViewQuery::type(*element, text);
  // settle runs before this failure is reported, so whatever the attempt to edit set going takes
  // place before the next command.
  if (taken == ui::ViewQuery::kNotEditable) {
    runner.settle();
    runner.fail(args, "field " + ui::ViewQuery::label(*element) + " does not begin editing (tap it to see what it does)");
    return;
  }
  // Any other negative result is a refusal. For a covered field, refused then lists the reachable
  // fields.
  if (taken < 0) {
    runner.fail(args, refused(query, *element, isField));
    return;
  }
  runner.settle();
  // A field may refuse characters (a length limit, a filter): say what it holds now.
  if (auto field = std::dynamic_pointer_cast<ui::TextField>(element->view); field && field->text() != text) {
    const std::string shown =
        field->isSecureTextEntry() ? std::string(ui::text::utf16Length(field->text()), '*') : field->text();
    runner.fail(args, "field " + ui::ViewQuery::label(*element) + " took " + std::to_string(taken) + " of " +
                          std::to_string(ui::text::characters(text).size()) + " characters; it shows " + quote(shown));
  }
}

void key(CommandRunner& runner, const Arguments& args) {
  const std::string name = args.word(0);
  // All five key names press the same return key. Any other word fails, and the message quotes the
  // whole text that was given.
  if (name != "return" && name != "search" && name != "done" && name != "go" && name != "next") {
    runner.fail(args, "expected return (the keyboard's return key), got " + quote(args.text()));
    return;
  }
  // Without a first responder there is no keyboard, so the press is refused here before the Driver
  // is asked.
  if (!ui::View::currentFirstResponder()) {
    runner.fail(args, "no field is being edited (tap a field or type into it first)");
    return;
  }
  if (!ui::ViewQuery::pressReturn()) {
    const std::string& why = ui::Driver::lastRefusal();
    // The Driver's reason is added in parentheses only when it has one.
    runner.fail(args, "the field being edited did not take the return key" + (why.empty() ? "" : " (" + why + ")"));
    return;
  }
  runner.settle();
}

void pick(CommandRunner& runner, const Arguments& args) {
  // Only the picker now showing is used. Without one, every choice fails, cancel included.
  auto picker = ui::StringPicker::current();
  if (!picker) {
    runner.fail(args, "no picker is showing");
    return;
  }
  const std::string choice = args.text();
  if (choice == "cancel") {
    if (!ui::Driver::cancelPicker()) {
      runner.fail(args, "cancel " + ui::Driver::lastRefusal());
      return;
    }
    runner.settle();
    return;
  }
  std::optional<std::size_t> row;
  // Text that parses as an integer is only ever an index. Out of range it fails and is never
  // looked up as a title, so a row titled "7" in a three-row picker cannot be chosen.
  if (auto index = parseInteger(choice)) {
    if (*index >= 0 && static_cast<std::size_t>(*index) < picker->rows().size()) row = static_cast<std::size_t>(*index);
  } else {
    // Titles are compared exactly, and the first matching row wins.
    const std::string title = args.size() == 1 ? args.word(0) : choice;
    for (std::size_t i = 0; i < picker->rows().size() && !row; ++i)
      if (picker->rows()[i] == title) row = i;
  }
  // The failure lists every row with its index so the next attempt can give a number. A picker
  // with no rows says "none".
  if (!row) {
    std::string rows;
    for (std::size_t i = 0; i < picker->rows().size(); ++i)
      rows += (i ? ", " : "") + std::to_string(i) + " " + quote(picker->rows()[i]);
    runner.fail(args, "no row " + quote(choice) + " — rows: " + (rows.empty() ? "none" : rows) + " (or cancel)");
    return;
  }
  if (!ui::Driver::choosePickerRow(*row)) {
    runner.fail(args, "row " + std::to_string(*row) + " " + ui::Driver::lastRefusal());
    return;
  }
  runner.settle();
}

void alert(CommandRunner& runner, const Arguments& args) {
  // Like tap, one argument is taken as that word and several as the whole text.
  const std::string choice = args.size() == 1 ? args.word(0) : args.text();
  auto index = parseInteger(choice);
  // The old name "press" accepts only a number, while "alert" also accepts a button title.
  if (args.command() == "press" && !index) {
    runner.fail(args, "expected a button number, got " + quote(choice));
    return;
  }
  auto front = ui::AlertRegistry::shared().frontAlert();
  std::optional<int> button;
  // A number selects a button only within range. A title is searched only when the choice is not a
  // number, so a button whose title is digits is reachable by its index alone.
  if (front && index && *index >= 0 && *index < front->numberOfButtons()) button = static_cast<int>(*index);
  for (int i = 0; front && !index && !button && i < front->numberOfButtons(); ++i)
    if (front->buttonTitleAtIndex(i) == choice) button = i;
  if (!button) {
    std::string what = index ? "no alert button " + std::to_string(*index) : "no alert button " + quote(choice);
    // The failure tells apart "no alert at all" from "no such button" and lists each button with
    // its index.
    if (!front) {
      what += " — no alert is showing";
    } else {
      what += " — buttons:";
      for (int i = 0; i < front->numberOfButtons(); ++i)
        what += " " + std::to_string(i) + " " + quote(front->buttonTitleAtIndex(i));
    }
    runner.fail(args, what);
    return;
  }
  if (!ui::Driver::pressAlertButton(*button)) {
    runner.fail(args, "alert button " + std::to_string(*button) + " " + ui::Driver::lastRefusal());
    return;
  }
  runner.settle();
}

}  // namespace

std::string tappableInstead(const std::shared_ptr<ui::Window>& window, const ui::View& target) {
  // Nothing is added unless Driver::coverOf finds something over the target. When it does, a fresh
  // query over the window lists every reachable element.
  if (!ui::Driver::coverOf(target)) return {};
  return " — " + whatIsThere(ui::ViewQuery(window, pageLinks()), {}, "elements");
}

void registerCommands(CommandTable& table) {
  table.add({"tap", "TEXT|#N",
             "a visible button, bar item, tab, field, checkbox, row, item or page link by its title, placeholder or "
             "name (KIND:TEXT, e.g. link:产品, when the text names more than one), or by the number tree shows (a "
             "list scrolls to it first); a field begins editing",
             tap});
  table.add(
      {"type", "FIELD TEXT", "empty the field (placeholder, name or #N) and type TEXT; no TEXT leaves it empty", type});
  table.add({"key", "return", "the keyboard's return (search) key for the field being edited", key});
  table.add({"pick", "N|TEXT|cancel", "the row N (from 0) of the picker, or cancel it", pick});
  table.add({"alert", "N|TITLE", "the button N (from 0) or with that title of the alert in front", alert});
  // "press" shares alert's handler, and alert tells the two apart by args.command().
  table.add({"press", "N", "the old name of alert N", alert});
}

}  // namespace app::screen_commands
