// The payment service's unified-order answer: reading never crashes; the signature the
// client recomputes is 32 upper-case hex digits and ignores the answer's own "sign"; and an
// answer written back out by the request builder reads back to the same values.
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
  fuzzing::require(sign.size() == 32, "the signature is an MD5 digest");
  for (char c : sign) fuzzing::require(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'), "upper-case hex");
  auto withOtherSign = answer;
  withOtherSign["sign"] = "0";
  fuzzing::require(handler.createMd5Sign(withOtherSign) == sign, "the answer's own sign is not signed");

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
