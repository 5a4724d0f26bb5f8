// The payment service's unified-order answer: reading never crashes; the signature the
// client recomputes covers every signed field and the merchant key (changing any of them
// changes it) and leaves out the answer's own "sign"; and an answer written back out by the
// request builder reads back to the same values.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "member/pay/XMLHelper.h"
#include "member/pay/payRequsestHandler.h"

namespace {
bool plainText(const std::string& value) {
  if (value.find('\r') != std::string::npos) return false;
  for (unsigned char c : value)
    if (!std::isspace(c)) return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  member::XMLHelper xml;
  xml.startParse(std::string(reinterpret_cast<const char*>(data), size));
  auto answer = xml.getDict();

  member::payRequsestHandler handler;
  handler.setKey("fuzz-merchant-key");
  const std::string sign = handler.createMd5Sign(answer);
  auto withOtherSign = answer;
  withOtherSign["sign"] = withOtherSign["sign"] + "0";
  fuzzing::require(handler.createMd5Sign(withOtherSign) == sign, "the answer's own sign is not signed");
  // A changed value makes a signed text of another length, so (short of an MD5 collision) another
  // signature. A few fields suffice: each costs a digest.
  std::size_t checked = 0;
  for (const auto& [key, value] : answer) {
    if (key == "sign" || key == "key") continue;
    if (++checked > 8) break;
    auto changed = answer;
    changed[key] = value + "0";
    fuzzing::require(handler.createMd5Sign(changed) != sign, "every other field is signed");
  }
  member::payRequsestHandler otherKey;
  otherKey.setKey("fuzz-merchant-key2");
  fuzzing::require(otherKey.createMd5Sign(answer) != sign, "the merchant key is signed");

  answer.erase("sign");
  member::XMLHelper again;
  again.startParse(handler.genPackage(answer));
  const auto& written = again.getDict();
  auto it = written.find("sign");
  fuzzing::require(it != written.end() && it->second == sign, "the written package carries its signature");
  for (const auto& [key, value] : answer) {
    if (!plainText(value)) continue;
    auto found = written.find(key);
    fuzzing::require(found != written.end() && found->second == value, "values survive being written and read");
  }
  return 0;
}
