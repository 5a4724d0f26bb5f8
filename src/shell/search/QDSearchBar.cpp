/*
 * A search bar built in code. setDefaultsWithColor lays out an outline, a type button, the keyword
 * field and a search icon, and for templates other than 1 it adds a text button. Taps and
 * text-field events come back through weakly captured handlers and the TextFieldDelegate methods.
 * Each event is passed on through answering(), which drops any operation the delegate does not
 * claim. isClear_ ties the field to the icon: starting to edit sets it and shows the clear image,
 * and tapping the icon while it is set empties the field and restores the search image.
 */
#include "shell/search/QDSearchBar.h"

#include <cmath>

#include "platform/ui/ImageLoading.h"
#include "shell/conveniences/SkinImage.h"
#include "shell/templates/TemplateModel.h"

namespace shell {

namespace {

using Operation = QDSearchBarDelegate::Operation;

ui::Color hex444() { return ui::Color::rgba(0x44 / 255.0, 0x44 / 255.0, 0x44 / 255.0); }

}  // namespace

QDSearchBar::QDSearchBar(const ui::Rect& frame) : ui::View(frame) {}

QDSearchBar::~QDSearchBar() {
  // The field's change events go to this bar only; nothing outlives it that would call back.
  if (searchField_) searchField_->removeTargets(ui::ControlEventEditingChanged);
}

// The parts are built after make_shared, once the bar exists as a shared object that its handlers
// can refer to weakly.
std::shared_ptr<QDSearchBar> QDSearchBar::initWithFrame(const ui::Rect& frame,
                                                        const RoundedView::LineColor& lineColor) {
  auto bar = std::make_shared<QDSearchBar>(frame);
  bar->setDefaultsWithColor(lineColor);
  return bar;
}

std::shared_ptr<QDSearchBar> QDSearchBar::initWithFrame(const ui::Rect& frame) {
  return initWithFrame(frame, RoundedView::LineColor{ui::Color::rgba(0.79, 0.25, 0.28), nullptr});
}

std::shared_ptr<QDSearchBar> QDSearchBar::init() { return initWithFrame(ui::Rect(10, 20, 300, 40)); }

void QDSearchBar::setDefaultsWithColor(const RoundedView::LineColor& lineColor) {
  // Floored so the sizes below are whole numbers. With W = 300, template 1 gets an outline 290
  // wide and the search icon centred at x 275. Other templates get 246 and 231, which leaves room
  // for the 44-wide text button at x 250.
  const double W = std::floor(frame().width());
  const double H = frame().height();
  const bool first = TemplateModel::templateStype() == 1;

  rounded_ = RoundedView::initWithFrame(ui::Rect(5, 2, first ? W - 10 : W - 54, H));
  rounded_->setName("outline");
  rounded_->setLineColor(lineColor);
  addSubview(rounded_);

  leftButton_ = ui::Button::create(ui::Button::Type::Custom, ui::Rect(6, 6, 56, 32));
  leftButton_->setName("leftButton");
  leftButton_->setTitle(std::string(kDefaultTypeTitle));
  leftButton_->titleLabel()->setFont(ui::Font::system(15));
  leftButton_->setTitleColor(TemplateModel::selectedButtonTitlteColor());
  if (auto url = skin_image::url(&foundation::ResourceModel::daosanjiao); !url.empty())
    ui::ImageLoading::setImageForState(leftButton_, ui::ControlStateNormal, url);
  // The image is inset 41 from the left and the title is shifted 21 to the left, so the title
  // comes first and the image follows it inside the 56-wide button.
  leftButton_->setImageEdgeInsets(ui::EdgeInsets{0, 41, 0, 4});
  leftButton_->setTitleEdgeInsets(ui::EdgeInsets{0, -21, 0, 0});
  if (first)
    if (auto url = skin_image::url(&foundation::ResourceModel::searchLeft); !url.empty())
      ui::ImageLoading::setBackgroundImageForState(leftButton_, ui::ControlStateNormal, url);
  // Handlers capture the bar weakly: the bar owns the controls that hold them, so a strong capture
  // would keep it alive.
  std::weak_ptr<QDSearchBar> weak = sharedAs<QDSearchBar>();
  leftButton_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
    if (auto bar = weak.lock())
      if (auto* button = dynamic_cast<ui::Button*>(&sender)) bar->didSelectWithLeftButton(*button);
  });
  addSubview(leftButton_);

  // Starts at x 61 and is W − 132 wide, which is 168 for W = 300, in every template.
  searchField_ = std::make_shared<ui::TextField>(ui::Rect(61, 4, W - 132, std::floor(H - 4)));
  searchField_->setName("searchField");
  searchField_->setFont(ui::Font{"Avenir Next", 14, false});
  searchField_->setTextColor(ui::Color::blackColor());
  searchField_->setReturnKeyType(ui::ReturnKeyType::Search);
  searchField_->setDelegate(sharedAs<ui::TextFieldDelegate>());
  // The platform's text-did-change notice of this field.
  searchField_->addTarget(ui::ControlEventEditingChanged, [weak](ui::Control&) {
    if (auto bar = weak.lock()) bar->textChanged();
  });
  addSubview(searchField_);

  searchButton_ = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, 16, 16));
  searchButton_->setName("searchButton");
  searchButton_->setCenter(ui::Point{first ? W - 25 : W - 69, H / 2});
  showSearchButtonImage(skin_image::url(&foundation::ResourceModel::search_icon));
  searchButton_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
    if (auto bar = weak.lock()) bar->searchButtonTapped();
  });
  addSubview(searchButton_);

  if (!first) secondTemplate();
}

void QDSearchBar::secondTemplate() {
  // Placed from the bar's right edge: at x 250 for a 300-wide bar, in the space the narrower
  // outline leaves free.
  textButton_ = ui::Button::create(ui::Button::Type::Custom, ui::Rect(frame().width() - 50, 0, 44, 44));
  textButton_->setName("searchTextButton");
  textButton_->setTitle(std::string(kSearchTitle));
  textButton_->titleLabel()->setFont(ui::Font::system(15));
  textButton_->setTitleColor(hex444());
  textButton_->setBackgroundColor(ui::Color::clear());
  std::weak_ptr<QDSearchBar> weak = sharedAs<QDSearchBar>();
  textButton_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
    auto bar = weak.lock();
    if (!bar) return;
    // Same path as the keyboard's return key: both end in searchBarSearchButtonClicked.
    if (auto d = bar->answering(Operation::SearchButtonClicked)) d->searchBarSearchButtonClicked(*bar);
  });
  addSubview(textButton_);
}

void QDSearchBar::showSearchButtonImage(const std::string& url) {
  if (url.empty()) {
    // Cancels a load still running for an earlier URL before clearing, so it cannot put an image
    // back afterwards.
    ui::ImageLoading::cancelImageRequest(*searchButton_, ui::ControlStateNormal);
    searchButton_->setImage(nullptr);
    return;
  }
  ui::ImageLoading::setImageForState(searchButton_, ui::ControlStateNormal, url);
}

void QDSearchBar::searchButtonTapped() {
  // Only set while editing has begun; at other times a tap on the icon does nothing.
  if (!isClear_) return;
  isClear_ = false;
  // isClear_ is reset and editing ended before the text is emptied; then the search image comes
  // back.
  endEditing();
  setText("");
  showSearchButtonImage(skin_image::url(&foundation::ResourceModel::search_icon));
}

std::shared_ptr<QDSearchBarDelegate> QDSearchBar::answering(Operation operation) const {
  auto d = delegate_.lock();
  // The delegate is held weakly, so this is also nullptr once the delegate is gone.
  return d && d->respondsToOperation(operation) ? d : nullptr;
}

std::string QDSearchBar::describe() const {
  // A button without a title dumps as type="".
  std::string out = "type=\"" + leftButton_->currentTitle().value_or("") + "\"";
  if (isClear_) out += " clear";
  return out;
}

void QDSearchBar::setText(const std::string& text) {
  if (searchField_) searchField_->setText(text);
}

void QDSearchBar::setPlacehoder(const std::string& placeholder) {
  if (searchField_) searchField_->setPlaceholder(placeholder);
}

void QDSearchBar::changeSelectName(const std::string& name) { leftButton_->setTitle(name); }

void QDSearchBar::didSelectWithLeftButton(ui::Button& button) {
  if (auto d = answering(Operation::SelectedAction)) d->searchBarSelectedAction(*this, button);
}

void QDSearchBar::textChanged() {
  if (auto d = answering(Operation::TextDidChange)) d->searchBarTextDidChange(*this, text());
}

bool QDSearchBar::isFirstResponder() const { return searchField_ && searchField_->isFirstResponder(); }

bool QDSearchBar::becomeFirstResponder() { return searchField_ && searchField_->becomeFirstResponder(); }

bool QDSearchBar::resignFirstResponder() {
  if (searchField_) searchField_->endEditing();
  return true;
}

bool QDSearchBar::textFieldShouldBeginEditing(ui::TextField&) {
  // Set before the delegate is asked, so it holds even when the delegate refuses editing.
  isClear_ = true;
  if (auto d = answering(Operation::ShouldBeginEditing)) return d->searchBarShouldBeginEditing(*this);
  // A delegate that does not answer lets editing begin.
  return true;
}

void QDSearchBar::textFieldDidBeginEditing(ui::TextField&) {
  // The icon acts as the clear button for as long as isClear_ holds.
  showSearchButtonImage(skin_image::url(&foundation::ResourceModel::search_clear));
  if (auto d = answering(Operation::TextDidBeginEditing)) d->searchBarTextDidBeginEditing(*this);
}

void QDSearchBar::textFieldDidEndEditing(ui::TextField&) {
  if (auto d = answering(Operation::TextDidEndEditing)) d->searchBarTextDidEndEditing(*this);
}

bool QDSearchBar::textFieldShouldReturn(ui::TextField&) {
  if (auto d = answering(Operation::SearchButtonClicked)) d->searchBarSearchButtonClicked(*this);
  // The field is told to return whether or not a delegate handled the search.
  return true;
}

}  // namespace shell
