// The four answer rules: the first bytes choose the status and the content type, the rest
// is the body. A success never comes from a status outside 200-299, and every object
// produced is written back out as text that reads again as the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/base/JsonText.h"

namespace {
const char* const kTypes[] = {"text/html",
                              "application/json; charset=utf-8",
                              "text/html; charset=gbk",
                              "text/plain",
                              "",
                              "text/html; charset=\"ISO-8859-1\"",
                              "application/json; charset=utf-8//ignore",
                              "text/html; charset=iso-10646/utf8/"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  net::HttpResponse response;
  static const int kStatuses[] = {200, 204, 299, 300, 302, 404, 500, 199};
  response.status = kStatuses[data[0] % 8];
  const char* type = kTypes[data[1] % 8];
  if (*type) response.headers.emplace_back("Content-Type", type);
  response.body.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  auto result = net::JsonResponseSerializer({"text/html", "application/json"}).responseObject(response);
  if (!result.error) {
    fuzzing::require(response.status >= 200 && response.status <= 299, "success only for 2xx");
    const std::string text = fuzzing::dumpSafely(result.object);
    const auto again = base::json_text::parse(text);
    fuzzing::require(again.has_value(), "a result writes out as JSON that reads again");
    fuzzing::require(*again == result.object, "a result survives being written and read");
  }
  return 0;
}
