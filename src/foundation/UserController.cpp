#include "foundation/UserController.h"

#include "foundation/Config.h"
#include "foundation/URLController.h"
#include "platform/base/Url.h"

namespace foundation {

namespace {

constexpr const char* kSessionIdKey = "session_id";

net::HttpRequest rebuilt(const net::HttpRequest& given, const URLController::Parts& parts) {
  net::HttpRequest request;
  request.url = parts.base;
  // With nothing left to carry, the URL ends without a dangling "?".
  if (!parts.pairs.empty()) request.url += "?" + URLController::writeQuery(parts.pairs);
  if (parts.fragment) request.url += "#" + *parts.fragment;
  request.headers = given.headers;
  return request;
}

}  // namespace

UserController& UserController::sharedUserController() {
  static UserController shared;
  return shared;
}

bool UserController::isLogin() { return static_cast<bool>(sharedUserController().userModel()); }

void UserController::setUserModel(std::shared_ptr<UserModel> model) {
  userModel_ = std::move(model);
  accountName_.clear();
  sessionSecret_.set(userModel_ ? userModel_->sessionId().description() : std::string());
}

net::HttpRequest UserController::loadRequest(const net::HttpRequest& request) {
  // Membership is by prefix, never by a text search: another site that merely mentions the
  // backend root in its query must not receive the member's session id.
  if (!base::url::isUnderRoot(request.url, Config::sharedConfig().hostURL())) return request;

  URLController::Parts parts = URLController::split(request.url);
  const auto& member = sharedUserController().userModel();
  std::string sessionId = member ? member->sessionId().description() : std::string();

  if (member && !sessionId.empty()) {
    parts.pairs[kSessionIdKey] = sessionId;
    return rebuilt(request, parts);
  }
  // Logged out, or a member without an id: a stale id in the URL would belong to someone
  // else's session, so it goes.
  if (parts.pairs.count(kSessionIdKey)) {
    parts.pairs.erase(kSessionIdKey);
    return rebuilt(request, parts);
  }
  return request;
}

}  // namespace foundation
