/*
 * Sends the member operations: each is a POST to a member route made by send(), which maps the
 * answer to a ResponseModel, applies the operation's session effect when the answer reports
 * success, and only then calls the block. Login and OAuth login wrap their block with
 * namingTheMember, which therefore sees the session already set. Failures are logged only for
 * login, password change and logout, with the secrets they carried hidden.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/AppHTTPManager.h"
#include "foundation/AppHTTPManagerRequests.h"
#include "foundation/Config.h"
#include "foundation/DataString.h"
#include "foundation/StringCategory.h"
#include "foundation/UserController.h"
#include "foundation/models/UserModel.h"
#include "platform/base/JsonText.h"
#include "platform/base/Log.h"
#include "platform/net/FormEncoding.h"

namespace foundation {

namespace {

// Every member route ends in the action name, e.g. route("login") gives
// "index.php?m=member&c=data_index&a=login"; its query lacks "appid", so POST appends "&appid="
// and the configured id.
constexpr const char* kMemberRoute = "index.php?m=member&c=data_index&a=";

std::string route(const char* action) { return std::string(kMemberRoute) + action; }

enum class SessionEffect { none, setOnSuccess, clearOnSuccess };

// The failed answer's body for the console, with the secrets of the request and every
// session id of the answer taken out in every form they may take in it.
void logFailedAnswer(const net::Error& error, const std::vector<std::string>& secrets) {
  if (!error.response) {
    // Nothing arrived (no connection, a time-out): there is no body to show.
    base::log::info("{}", error.description());
    return;
  }
  auto text = data_string::string(error.responseBody());
  if (!text) {
    base::log::info("(null)");
    return;
  }
  // The request's secrets come first; secret values found in the body are added only when it
  // parses as JSON, otherwise just the request's secrets are hidden.
  std::vector<std::string> hidden = secrets;
  if (auto body = base::json_text::parse(*text)) {
    auto found = base::log::secretValues(*body);
    hidden.insert(hidden.end(), found.begin(), found.end());
  }
  base::log::info("{}", base::log::outsideText(*text, hidden));
}

void send(const std::string& url, nlohmann::json parameters, SessionEffect effect, bool logFailure,
          std::vector<std::string> secrets, AppHTTPManagerUser::ResponseBlock block) {
  AppHTTPManager::sharedManager().POST(
      url, parameters,
      [block, effect](const std::shared_ptr<net::HttpOperation>&, const nlohmann::json& answer) {
        auto mapped = ResponseModel::fromJSON(answer);
        // An answer that does not map becomes a null response with no error, which the block
        // receives as neither result nor failure.
        std::shared_ptr<ResponseModel> response = mapped ? mapped.value() : nullptr;
        // The session changes only when the envelope reports success; a refusal leaves the member
        // in place, even for log out.
        if (response && response->isSuccess()) {
          auto& session = UserController::sharedUserController();
          if (effect == SessionEffect::setOnSuccess) {
            // When the envelope's msg does not map to a member, the session's member is set to
            // null, so such a successful login leaves nobody logged in.
            auto member = UserModel::fromJSON(response->msg().raw());
            session.setUserModel(member ? member.value() : nullptr);
          } else if (effect == SessionEffect::clearOnSuccess) {
            session.setUserModel(nullptr);
          }
        }
        block(response, std::nullopt);
      },
      [block, logFailure, secrets = std::move(secrets)](const std::shared_ptr<net::HttpOperation>&,
                                                         const net::Error& error) {
        if (logFailure) logFailedAnswer(error, secrets);
        block(nullptr, error);
      });
}

// The block, after the name the member logged in with is kept with a session it opened.
AppHTTPManagerUser::ResponseBlock namingTheMember(std::string name, AppHTTPManagerUser::ResponseBlock block) {
  return [name = std::move(name), block = std::move(block)](const std::shared_ptr<ResponseModel>& response,
                                                            const std::optional<net::Error>& error) {
    // Runs after send() has set the session's member, so isLogin() reflects this answer; failures
    // and refusals pass through without naming anyone.
    if (response && response->isSuccess() && UserController::isLogin())
      UserController::sharedUserController().setAccountName(name);
    block(response, error);
  };
}

}  // namespace

void AppHTTPManagerUser::requestUserRegisterWithName(const std::string& name, const std::string& pwd,
                                                     const std::string& questionId, const std::string& answer,
                                                     ResponseBlock block) {
  send(route("register"),
       {{"app_id", Config::sharedConfig().appid()},
        {"username", name},
        {"password", pwd},
        {"question_id", questionId},
        {"answer", answer}},
       SessionEffect::none, false, {}, std::move(block));
}

void AppHTTPManagerUser::requestUserLoginWithName(const std::string& name, const std::string& pwd,
                                                  ResponseBlock block) {
  // The typed login name is the name kept for the session; the password is hidden from a logged
  // failure.
  send(route("login"), {{"app_id", Config::sharedConfig().appid()}, {"username", name}, {"password", pwd}},
       SessionEffect::setOnSuccess, true, {pwd}, namingTheMember(name, std::move(block)));
}

void AppHTTPManagerUser::requestUserOAuthLoginWithNickname(const std::string& nickname, const std::string& openID,
                                                           const std::string& headImageURL, ResponseBlock block) {
  // The nickname is kept as the account name after success; this "times" replaces the public
  // parameter of the same key.
  send(route("OAuth"),
       {{"app_id", Config::sharedConfig().appid()},
        {"nickname", nickname},
        {"openid", openID},
        {"headimgurl", headImageURL},
        {"times", string_category::getCurrentTime()}},
       SessionEffect::setOnSuccess, false, {}, namingTheMember(nickname, std::move(block)));
}

void AppHTTPManagerUser::requestUserModifyWithAccount(const std::string& account, const std::string& pwd,
                                                      const std::string& newPwd, ResponseBlock block) {
  send(route("modpassword"),
       {{"app_id", Config::sharedConfig().appid()}, {"username", account}, {"password", pwd}, {"npassword", newPwd}},
       SessionEffect::none, true, {pwd, newPwd}, std::move(block));
}

void AppHTTPManagerUser::requestUserLogioutWithSession(const std::string& session, ResponseBlock block) {
  // Sends only the session id, without app_id, and hides that id in a logged failure.
  send(route("logout"), {{"session_id", session}}, SessionEffect::clearOnSuccess, true, {session},
       std::move(block));
}

void AppHTTPManagerUser::requestUserVerifiedWithUserName(const std::string& name, ResponseBlock block) {
  send(route("isusername"), {{"app_id", Config::sharedConfig().appid()}, {"username", name}}, SessionEffect::none,
       false, {}, std::move(block));
}

void AppHTTPManagerUser::requestUserQuestionWithUserName(const std::string& name, const std::string& questionId,
                                                         const std::string& answer, ResponseBlock block) {
  send(route("ispwdquestion"),
       {{"app_id", Config::sharedConfig().appid()},
        {"username", name},
        {"question_id", questionId},
        {"answer", answer}},
       SessionEffect::none, false, {}, std::move(block));
}

void AppHTTPManagerUser::requestResetPasswordWithUserName(const std::string& name, const std::string& password,
                                                          ResponseBlock block) {
  send(route("resetpassword"),
       {{"app_id", Config::sharedConfig().appid()}, {"username", name}, {"password", password}},
       SessionEffect::none, false, {}, std::move(block));
}

}  // namespace foundation
