/*
 * Helpers the member screens share: skin lookup, skin images for buttons and image views with a
 * bundled fallback, panel styling, UTF-16 length, response toasts, log redaction and a store
 * connection. Image downloads finish asynchronously. Their callbacks hold the view weakly and do
 * nothing once it has been released.
 */
#include "member/common/MemberForm.h"

#include "foundation/AppDelegate.h"
#include "foundation/UserController.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ColorHelpers.h"
#include "foundation/models/ResourceModel.h"
#include "foundation/models/ResponseModel.h"
#include "foundation/models/UserModel.h"
#include "platform/base/Log.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "shell/conveniences/Hud.h"

namespace member::member_form {

namespace {

// A non-text value and an empty text both count as no URL, so either goes straight to the
// fallback.
std::optional<std::string> urlText(const json::Value& url) {
  auto text = url.text();
  if (!text || text->empty()) return std::nullopt;
  return text;
}

}  // namespace

std::shared_ptr<foundation::ResourceModel> skin() {
  auto info = foundation::currentAppInfoModel();
  return info ? info->resModel() : nullptr;
}

ui::ImagePtr stretchable(const ui::ImagePtr& image) {
  if (!image) return nullptr;
  // Left and right caps are each half the width, so no middle is left between them; a 100-wide
  // image gets caps of 50 and 50.
  const double half = image->size().width / 2;
  return image->resizable({0, half, 0, half}, ui::ResizingMode::Tile);
}

void setTitleColor(ui::Button& button, const json::Value& hex) {
  if (auto text = hex.text()) button.setTitleColor(foundation::color_helpers::colorWithHexString(*text));
}

void setBackground(const std::shared_ptr<ui::Button>& button, ui::ControlState state, const json::Value& url,
                   const std::string& fallback) {
  if (!button) return;
  // Shared by the missing-URL path and the failure callback. It holds the button weakly, so a
  // failure that arrives after the button is gone does nothing.
  auto useFallback = [weak = std::weak_ptr<ui::Button>(button), state, fallback] {
    if (auto b = weak.lock()) b->setBackgroundImage(stretchable(ui::Image::named(fallback)), state);
  };
  auto text = urlText(url);
  if (!text) {
    useFallback();
    return;
  }
  // On success, the downloaded image is stretched the same way and set for the same state that was
  // asked for.
  ui::ImageLoading::setBackgroundImageForState(
      button, state, *text, nullptr,
      [weak = std::weak_ptr<ui::Button>(button), state](const ui::ImagePtr& image) {
        if (auto b = weak.lock()) b->setBackgroundImage(stretchable(image), state);
      },
      [useFallback](const net::Error&) { useFallback(); });
}

void setBackground(const std::shared_ptr<ui::ImageView>& view, const json::Value& url, const std::string& fallback) {
  if (!view) return;
  // Same pattern as for the button, without a control state.
  auto useFallback = [weak = std::weak_ptr<ui::ImageView>(view), fallback] {
    if (auto v = weak.lock()) v->setImage(stretchable(ui::Image::named(fallback)));
  };
  auto text = urlText(url);
  if (!text) {
    useFallback();
    return;
  }
  ui::ImageLoading::setImageWithURLRequest(
      view, *text, nullptr,
      [weak = std::weak_ptr<ui::ImageView>(view)](const ui::ImagePtr& image) {
        if (auto v = weak.lock()) v->setImage(stretchable(image));
      },
      [useFallback](const net::Error&) { useFallback(); });
}

void stylePanel(ui::View& panel) {
  panel.setCornerRadius(5);
  panel.setBorderWidth(1);
  panel.setBorderColor(ui::Color::white(0.812));
  panel.setClipsToBounds(true);
}

std::size_t length(const std::string& text) { return ui::text::utf16Length(text); }

void toastMessage(ui::ViewController& controller, const std::shared_ptr<foundation::ResponseModel>& response) {
  if (!response) return;
  // The message is shown as description() renders it, so a payload object is toasted in its text
  // form.
  const std::string text = response->msg().description();
  if (!text.empty()) shell::hud::toastWithText(controller, text);
}

std::string forLog(const nlohmann::json& msg, const std::vector<std::string>& secrets) {
  // Starts from the caller's secrets, then adds the values that base::log::secretValues finds in
  // msg and the current member's session id. outsideText then hides all of them.
  std::vector<std::string> hidden = secrets;
  const auto found = base::log::secretValues(msg);
  hidden.insert(hidden.end(), found.begin(), found.end());
  if (const auto& member = foundation::UserController::sharedUserController().userModel()) {
    if (auto session = member->sessionId().text()) hidden.push_back(*session);
  }
  // A string message is used as it is, without JSON quotes. Any other JSON is dumped on one line,
  // and invalid UTF-8 is replaced instead of throwing.
  const std::string text =
      msg.is_string() ? msg.get<std::string>() : msg.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return base::log::outsideText(text, hidden);
}

std::string mask(const std::string& secret) { return secret.empty() ? std::string() : std::string("***"); }

std::shared_ptr<store::KeyValueConnection> openConnection() {
  auto delegate = foundation::AppDelegate::shared();
  auto database = delegate ? delegate->database() : nullptr;
  // Either no delegate or no database leads to this warning and nullptr.
  if (!database) {
    base::log::warn("the local store is not open; the remembered login is not available");
    return nullptr;
  }
  std::string error;
  auto connection = database->newConnection(&error);
  // A failed newConnection logs the error text it wrote, and nullptr is returned.
  if (!connection) base::log::error("cannot open a connection on the local store: {}", error);
  return connection;
}

}  // namespace member::member_form
