/*
 * Keeps the eleven questions in one static list built on first use. Every lookup is a linear scan
 * over that list, matching either the exact id or the exact text.
 */
#include "member/common/SecurityQuestions.h"

namespace member {

namespace {
// Answer hint for the word questions; kDate is the hint for the questions with ids 1, 4, 7 and 9.
constexpr const char* kWords = "1-9个中文或2-38个英文";
constexpr const char* kDate = "19000101";
}  // namespace

const std::vector<SecurityQuestions::Question>& SecurityQuestions::all() {
  // Each id is the entry's list position as text, so the backend's id "3" is the fourth entry.
  static const std::vector<Question> questions = {
      {"0", "您的出生地是？", kWords},         {"1", "您父亲的生日是？", kDate},
      {"2", "您父亲的名字是？", kWords},       {"3", "您母亲的名字是？", kWords},
      {"4", "您母亲的生日是？", kDate},        {"5", "您初中班主任的名字是？", kWords},
      {"6", "您的姓名是？", kWords},           {"7", "您的生日是？", kDate},
      {"8", "您的身份证号是？", kWords},       {"9", "您配偶的生日是？", kDate},
      {"10", "您的学号（或工号）是？", kWords},
  };
  return questions;
}

std::vector<std::string> SecurityQuestions::texts() {
  std::vector<std::string> out;
  for (const auto& q : all()) out.push_back(q.text);
  return out;
}

std::optional<SecurityQuestions::Question> SecurityQuestions::withId(const std::string& id) {
  // Exact string match only: "03" and " 3" find nothing.
  for (const auto& q : all())
    if (q.id == id) return q;
  return std::nullopt;
}

std::optional<std::string> SecurityQuestions::idForText(const std::string& text) {
  for (const auto& q : all())
    if (q.text == text) return q.id;
  return std::nullopt;
}

}  // namespace member
