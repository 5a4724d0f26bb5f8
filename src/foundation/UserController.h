#pragma once
// The member session: who is logged in (in memory only; every launch starts logged out)
// and the rule that carries the member's session id into every backend page.
#include <memory>
#include <string>

#include "foundation/models/UserModel.h"
#include "platform/base/Log.h"
#include "platform/net/HttpRequest.h"

namespace foundation {

class UserController {
 public:
  static UserController& sharedUserController();

  // True exactly while the shared session holds a member.
  static bool isLogin();

  // The page request to load in place of `request`. A URL under the backend root
  // (Config's hostURL: same scheme, host, port and a path below it) gets the member's
  // `session_id` while logged in and loses it while logged out; any other URL, also one
  // that names the backend only inside its query, is answered unchanged so that the
  // session id never reaches another site. A rebuilt request keeps the headers and
  // otherwise has the defaults.
  static net::HttpRequest loadRequest(const net::HttpRequest& request);

  // Empty while nobody is logged in. Set by the log-in requests, cleared by the log-out.
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  // A new member (or none) forgets the name the last one logged in with. The member's
  // session id is a live secret of the log while the member is logged in.
  void setUserModel(std::shared_ptr<UserModel> model);
  // The account name (or the platform nickname) the member logged in with; empty while
  // nobody is logged in or when it is not known. Not a secret.
  const std::string& accountName() const { return accountName_; }
  void setAccountName(std::string name) { accountName_ = std::move(name); }

 private:
  UserController() = default;

  std::shared_ptr<UserModel> userModel_;
  std::string accountName_;
  base::log::LiveSecret sessionSecret_;
};

}  // namespace foundation
