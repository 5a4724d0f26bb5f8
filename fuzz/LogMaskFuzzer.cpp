// The log's masking. The input is a secret (first line, 4 to 64 bytes, no "*" and no "\\": a
// mask or the line's own escapes could spell such a secret without showing it), a notation
// byte and the text around it; the secret is put into the text after a blank, written raw,
// percent-escaped, as JSON escapes or as HTML references (with leading zeros).
// - Registered as a live secret, it shows in no log line in the notation it was written in,
//   nor raw.
// - Every line comes out as one line: no control character is left in it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/base/Log.h"

namespace {

std::string written(const std::string& secret, unsigned notation) {
  std::string out;
  char buffer[32];
  for (unsigned char c : secret) {
    switch (notation % 4) {
      case 0: out += static_cast<char>(c); break;
      case 1: std::snprintf(buffer, sizeof buffer, "%%%02X", c); out += buffer; break;
      case 2: std::snprintf(buffer, sizeof buffer, "\\u%04x", c); out += buffer; break;
      default: std::snprintf(buffer, sizeof buffer, "&#000%u;", c); out += buffer; break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  if (newline == std::string::npos || newline + 1 >= input.size()) return 0;
  const std::string secret = input.substr(0, newline);
  if (secret.size() < base::log::kMinLiveSecretSize || secret.size() > 64 ||
      secret.find_first_of("*\\") != std::string::npos)
    return 0;
  // JSON escapes and references stand for code points: the byte-wise forms hold for ASCII.
  const unsigned notation = static_cast<unsigned char>(input[newline + 1]);
  for (unsigned char c : secret)
    if (c >= 0x80 && notation % 4 >= 2) return 0;
  const std::string around = input.substr(newline + 2);
  const std::string form = written(secret, notation);
  const std::string text = around.substr(0, around.size() / 2) + " " + form + " " + around.substr(around.size() / 2);

  base::log::LiveSecret live(secret);
  const std::string line = base::log::logLine(text);
  if (text.size() <= base::log::kLineLimit) {
    fuzzing::require(line.find(form) == std::string::npos, "the secret in its notation is masked");
    fuzzing::require(line.find(secret) == std::string::npos, "the secret is masked");
  }
  for (unsigned char c : line) fuzzing::require(c >= 0x20 && c != 0x7F, "one line, no control character");
  return 0;
}
