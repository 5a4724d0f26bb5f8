// The page scanner: scripts and title never crash, decoding is idempotent on text without
// references, and the title has no surrounding or doubled blanks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/web/Html.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string html(reinterpret_cast<const char*>(data), size);
  auto scripts = web::html::inlineScripts(html);
  std::size_t total = 0;
  for (const auto& script : scripts) total += script.size();
  fuzzing::require(total <= html.size(), "scripts come from the page's own text");
  std::string title = web::html::title(html);
  if (!title.empty()) {
    fuzzing::require(title.front() != ' ' && title.back() != ' ', "the title is trimmed");
    fuzzing::require(title.find("  ") == std::string::npos, "blanks in the title are collapsed");
  }
  if (html.find('&') == std::string::npos)
    fuzzing::require(web::html::decodeEntities(html) == html, "text without references is left alone");
  return 0;
}
