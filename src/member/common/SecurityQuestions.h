#pragma once
// The eleven fixed security questions, one table for registration (which sends a question's
// id) and password recovery (which shows the text of the id the backend names).
#include <optional>
#include <string>
#include <vector>

namespace member {

class SecurityQuestions {
 public:
  struct Question {
    std::string id;           // "0" to "10", the position in the list
    std::string text;
    std::string placeholder;  // the answer field's hint once the question is picked
  };

  static const std::vector<Question>& all();
  // The texts in list order.
  static std::vector<std::string> texts();
  // The question of exactly this id text; nothing for any other text.
  static std::optional<Question> withId(const std::string& id);
  // The id of the question with exactly this text.
  static std::optional<std::string> idForText(const std::string& text);
};

}  // namespace member
