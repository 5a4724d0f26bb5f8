#include "platform/net/Charset.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <iconv.h>

#include "platform/base/Utf8.h"

namespace net::charset {

bool isValidUtf8(const std::string& bytes) { return base::utf8::isValid(bytes); }

std::optional<std::string> toUtf8(const std::string& bytes, const std::string& charset) {
  // The answer names the charset, not how to convert: options such as "//IGNORE" that
  // would drop or guess bytes are not taken from it.
  std::string name = charset.substr(0, charset.find("//"));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.erase(name.begin());
  if (name.empty() || name == "utf-8" || name == "utf8") {
    if (!isValidUtf8(bytes)) return std::nullopt;
    return bytes;
  }
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string in = bytes;
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buffer[4096];
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;  // an invalid or truncated sequence
      break;
    }
  }
  if (ok) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
  }
  iconv_close(cd);
  // Other names for UTF-8 (and lenient converters) pass sequences that are not UTF-8;
  // whatever the name, what comes out must be.
  if (!ok || !isValidUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace net::charset
