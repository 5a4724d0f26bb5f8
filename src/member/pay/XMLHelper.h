#pragma once
// Turns a merchant service answer into a flat table: each leaf element's name → its text
// (CDATA sections count as text). Elements that hold other elements, or no text of their
// own, store nothing; a later element of the same name replaces an earlier one.
#include <map>
#include <string>

namespace member {

class XMLHelper {
 public:
  using Dictionary = std::map<std::string, std::string>;

  // Answers larger than this, or nested deeper, are not read (the table stays empty).
  static constexpr std::size_t kMaxAnswerSize = 256 * 1024;
  static constexpr int kMaxDepth = 16;

  void startParse(const std::string& data);
  const Dictionary& getDict() const { return dictionary_; }

 private:
  Dictionary dictionary_;
};

}  // namespace member
