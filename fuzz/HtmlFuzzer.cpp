// The page scanner: scripts, title and links never crash, decoding is idempotent on text
// without references, the title has no surrounding or doubled blanks, links keep their bounds
// and nothing inside a hidden element is a link.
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
  // Page links: within their bounds, texts trimmed.
  const auto links = web::html::links(html);
  fuzzing::require(links.size() <= web::html::kMaxLinks, "no more links than the cap");
  for (const auto& link : links) {
    fuzzing::require(!link.target.empty() && link.target.size() <= web::html::kMaxLinkTarget, "targets are bounded");
    fuzzing::require(link.text.size() <= web::html::kMaxLinkText, "link texts are cut short");
    fuzzing::require(link.text.empty() || (link.text.front() != ' ' && link.text.back() != ' '), "link texts are trimmed");
  }
  // What a hidden element holds is never a link, however the rest nests, while no end tag
  // can end it.
  if (html.find("</") == std::string::npos)
    fuzzing::require(web::html::links("<div hidden>" + html).empty(), "no link inside a hidden element");
  return 0;
}
