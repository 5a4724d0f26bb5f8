/*
 * Builds the portal's three base requests on the shared backend client: the portal description, a
 * page's control bars and the push token registration. Each turns the client's two callbacks into
 * one completion that gets either a result or an error, and the early refusal of a missing page
 * URL is also delivered on the main loop.
 */
#include <utility>

#include "foundation/AppHTTPManager.h"
#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/Config.h"
#include "foundation/StringCategory.h"
#include "foundation/URLController.h"
#include "platform/base/MainLoop.h"

namespace foundation {

void AppHTTPManagerBase::requestAppBaseInfo(AppInfoBlock block) {
  AppHTTPManager::sharedManager().POST(
      kAppBaseInfoRoute, nullptr,
      [block](const std::shared_ptr<net::HttpOperation>& op, const nlohmann::json& answer) {
        auto model = AppInfoModel::fromJSON(answer);
        if (model) {
          block(model.value(), std::nullopt);
          return;
        }
        // The caller sees only two cases: a description, or an error.
        net::Error error;
        // An answer that does not map becomes a code-1 error whose domain names the request's
        // method and URL inside "<HttpOperation ...>", with the mapper's message and the raw
        // answer as userInfo.
        error.domain = "<HttpOperation " + op->request().method + " " + op->request().url + ">";
        error.code = 1;
        error.message = model.error().message;
        error.userInfo = answer;
        block(nullptr, error);
      },
      [block](const std::shared_ptr<net::HttpOperation>&, const net::Error& error) { block(nullptr, error); });
}

void AppHTTPManagerBase::requestPageInfoWithURL(const std::string& url, PageInfoBlock block) {
  auto target = URLController::stringWithURL(url);
  if (!target) {
    // Without a page there is nothing to ask; sending anyway would ask the backend root.
    net::Error error;
    error.domain = net::kTransportErrorDomain;
    error.code = net::kErrorBadURL;
    error.message = "no page URL for the control-bar request";
    // Posted to the main loop rather than called here, so the caller gets its completion after
    // this call returns, as it would from the network.
    base::MainLoop::main().async([block, error] { block({}, error); });
    return;
  }
  AppHTTPManager::sharedManager().POST(
      *target, nullptr,
      [block](const std::shared_ptr<net::HttpOperation>&, const nlohmann::json& answer) {
        std::vector<std::shared_ptr<ControlsBarModel>> bars;
        // An answer that is not an object, or has no "node", still counts as success: the block
        // gets an empty list and no error.
        if (answer.is_object()) {
          if (auto node = answer.find("node"); node != answer.end()) bars = ControlsBarModel::barsFromNode(*node);
        }
        block(bars, std::nullopt);
      },
      [block](const std::shared_ptr<net::HttpOperation>&, const net::Error& error) { block({}, error); });
}

void AppHTTPManagerBase::requestRegisteredWithToken(const std::string& token, AnswerBlock block) {
  // Absolute with the root in force now, not the shared client's base from its creation.
  std::string url = Config::sharedConfig().hostURL() + kDeviceTokenRoute;
  nlohmann::json parameters{{"UUID", string_category::parseWithToken(token)}};
  // The URL's query has no "appid", so POST still appends "&appid=" and lays the public parameters
  // around the "UUID" entry.
  AppHTTPManager::sharedManager().POST(
      url, parameters,
      [block](const std::shared_ptr<net::HttpOperation>&, const nlohmann::json& answer) { block(answer, std::nullopt); },
      [block](const std::shared_ptr<net::HttpOperation>&, const net::Error& error) { block(nullptr, error); });
}

}  // namespace foundation
