#pragma once
// What the member forms share: the skin's button and field backgrounds with the application's
// own images as fallbacks, the rounded panel, lengths as the platform counts them, the
// backend's messages as toasts, and console lines that leave secrets out.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace foundation {
class ResourceModel;
class ResponseModel;
}  // namespace foundation
namespace store {
class KeyValueConnection;
}
namespace ui {
class Button;
class ImageView;
class View;
class ViewController;
}  // namespace ui

namespace member::member_form {

// The skin of the portal description; nullptr before it has arrived.
std::shared_ptr<foundation::ResourceModel> skin();

// Resizable with caps of half the image's width left and right, tiled.
ui::ImagePtr stretchable(const ui::ImagePtr& image);

// A button's title colour for the normal state from a hex text of the skin (nothing set when
// the skin has no text there).
void setTitleColor(ui::Button& button, const json::Value& hex);
// A button's background for a state from a skin URL; when the URL is missing or the download
// fails, the resource image `fallback` (by plain name) instead. Both stretched.
void setBackground(const std::shared_ptr<ui::Button>& button, ui::ControlState state, const json::Value& url,
                   const std::string& fallback);
// The same for an image view.
void setBackground(const std::shared_ptr<ui::ImageView>& view, const json::Value& url, const std::string& fallback);

// The panel behind a form's fields: corner radius 5, border 1 in white 0.812, clipped.
void stylePanel(ui::View& panel);

// Length in UTF-16 code units.
std::size_t length(const std::string& text);

// A response's message as a toast ("%@" of `msg`); nothing for a missing response or an
// empty message.
void toastMessage(ui::ViewController& controller, const std::shared_ptr<foundation::ResponseModel>& response);

// A message from the backend for the console: `secrets` (the typed password, say), the
// session ids and every secret-named field masked in every form the text can carry them.
std::string forLog(const nlohmann::json& msg, const std::vector<std::string>& secrets = {});
// "***" for a non-empty secret, "" for an empty one.
std::string mask(const std::string& secret);

// A new connection on the application's store; nullptr (logged) when there is none.
std::shared_ptr<store::KeyValueConnection> openConnection();

}  // namespace member::member_form
