#include "member/recovery/QuestionViewController.h"

#include "foundation/AppHTTPManagerRequests.h"
#include "member/common/MemberForm.h"
#include "member/common/SecurityQuestions.h"
#include "platform/base/Log.h"
#include "platform/json/Value.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/TextField.h"
#include "shell/conveniences/Hud.h"

namespace member {

namespace form = member_form;

namespace {

// A value of the record: nothing when the record is no object or lacks the key.
nlohmann::json entry(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it == record.end() ? nlohmann::json() : *it;
}

}  // namespace

QuestionViewController::QuestionViewController() : RecoveryStepViewController({10, 66, 300, 44}, "下一步") {}

std::shared_ptr<QuestionViewController> QuestionViewController::init() {
  return std::dynamic_pointer_cast<QuestionViewController>(ui::SceneRegistry::shared().instantiate("User", kScene));
}

void QuestionViewController::loadView() {
  RecoveryStepViewController::loadView();
  setTitle("密保问题");
  questionLab_ = std::make_shared<ui::Label>(ui::Rect{10, 20, 300, 36});
  questionLab_->setName("questionLab");
  view()->addSubview(questionLab_);
  anwserTextField_ = makeField("anwserTextField", "请输入密保答案", 0);
  bgView()->addSubview(anwserTextField_);
}

void QuestionViewController::viewDidLoad() {
  RecoveryStepViewController::viewDidLoad();
  questionLab_->setText(questionContent().value_or(""));
}

std::optional<std::string> QuestionViewController::questionContent() const {
  const auto id = entry(infoDict_, "question_id");
  if (!id.is_string()) return std::nullopt;
  auto question = SecurityQuestions::withId(id.get<std::string>());
  if (!question) return std::nullopt;
  return question->text;
}

bool QuestionViewController::checkInputContent() {
  if (anwserTextField_->text().empty()) {
    shell::hud::toastWithText(*this, "请输入密保答案");
    return false;
  }
  return true;
}

void QuestionViewController::questionHandler() {
  if (!checkInputContent()) return;
  shell::hud::HUD(*this);
  // The record's values go back as they came (a numeric id as its digits).
  const std::string name = json::Value(entry(infoDict_, "username")).description();
  const std::string questionId = json::Value(entry(infoDict_, "question_id")).description();
  std::weak_ptr<QuestionViewController> weak = sharedAs<QuestionViewController>();
  const std::string answer = anwserTextField_->text();
  foundation::AppHTTPManagerUser::requestUserQuestionWithUserName(
      name, questionId, answer,
      [weak, answer](const std::shared_ptr<foundation::ResponseModel>& response, const std::optional<net::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        shell::hud::HUDDismiss(*self);
        if (error) {
          base::log::info("the security answer check failed: {}", error->description());
          return;
        }
        if (!response || !response->isSuccess()) {
          form::toastMessage(*self, response);
          return;
        }
        // The backend may echo the answer back: it is the member's secret.
        base::log::info("{}", form::forLog(response->msg().raw(), {answer}));
        self->performSegueWithIdentifier(kSegueReset);
      });
}

}  // namespace member
