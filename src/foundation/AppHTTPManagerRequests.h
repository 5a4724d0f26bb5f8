#pragma once
// The backend's eleven operations over the request frame of AppHTTPManager: the portal
// description, a page's control bars and the device token (AppHTTPManagerBase), and the
// eight member operations (AppHTTPManagerUser). Each completion gets a result or an error,
// always on the main loop; log in and log out set and clear the member session first.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ControlsBarModel.h"
#include "foundation/models/ResponseModel.h"
#include "platform/net/Error.h"

namespace foundation {

class AppHTTPManagerBase {
 public:
  // A model or an error (code 1 when the answer is empty or does not map).
  using AppInfoBlock =
      std::function<void(const std::shared_ptr<AppInfoModel>& model, const std::optional<net::Error>& error)>;
  // One bar per mappable element of the answer's "node"; empty on error.
  using PageInfoBlock = std::function<void(const std::vector<std::shared_ptr<ControlsBarModel>>& bars,
                                           const std::optional<net::Error>& error)>;
  // The parsed answer as it came (null for an empty one), or an error.
  using AnswerBlock = std::function<void(const nlohmann::json& answer, const std::optional<net::Error>& error)>;

  static constexpr const char* kAppBaseInfoRoute = "index.php?c=data_app";
  static constexpr const char* kDeviceTokenRoute = "index.php?c=data_app&a=devicebook";

  // The portal description.
  static void requestAppBaseInfo(AppInfoBlock block);
  // The control bars of the page at `url`, asked of the page's own URL with `node` added.
  static void requestPageInfoWithURL(const std::string& url, PageInfoBlock block);
  // Registers the push device token (raw bytes) under the backend root in force now.
  static void requestRegisteredWithToken(const std::string& token, AnswerBlock block);
};

class AppHTTPManagerUser {
 public:
  // The envelope, or an error; neither when the answer is empty or not a JSON object
  // (callers treat that as a refusal without text).
  using ResponseBlock =
      std::function<void(const std::shared_ptr<ResponseModel>& response, const std::optional<net::Error>& error)>;

  static void requestUserRegisterWithName(const std::string& name, const std::string& pwd,
                                          const std::string& questionId, const std::string& answer,
                                          ResponseBlock block);
  // On success the answer's member becomes the session's member.
  static void requestUserLoginWithName(const std::string& name, const std::string& pwd, ResponseBlock block);
  // The account of a QQ or WeChat platform login; on success as requestUserLoginWithName.
  static void requestUserOAuthLoginWithNickname(const std::string& nickname, const std::string& openID,
                                                const std::string& headImageURL, ResponseBlock block);
  static void requestUserModifyWithAccount(const std::string& account, const std::string& pwd,
                                           const std::string& newPwd, ResponseBlock block);
  // On success the session is cleared.
  static void requestUserLogioutWithSession(const std::string& session, ResponseBlock block);
  // Password recovery: the name check (its msg is the account dictionary), the security
  // question check, and the reset.
  static void requestUserVerifiedWithUserName(const std::string& name, ResponseBlock block);
  static void requestUserQuestionWithUserName(const std::string& name, const std::string& questionId,
                                              const std::string& answer, ResponseBlock block);
  static void requestResetPasswordWithUserName(const std::string& name, const std::string& password,
                                               ResponseBlock block);
};

}  // namespace foundation
