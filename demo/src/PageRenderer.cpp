/*
 * Loads every .html template of one folder into memory at construction, keyed by file stem, and
 * serves pages only from that map. render first checks the name, then expands the shared
 * placeholders through PortalFixtures::expand, then fills the caller's extra markers. search
 * builds those extra values for the "search" template and escapes everything the caller supplied
 * before it reaches render.
 */
#include "demo/src/PageRenderer.h"

#include <fstream>
#include <sstream>

namespace demo {

// A folder that cannot be listed sets ec instead of throwing, so the renderer has no pages and
// render returns nullopt for every name.
PageRenderer::PageRenderer(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Keyed by stem, so "search.html" is found under "search".
    pages_[entry.path().stem().string()] = text.str();
  }
}

bool PageRenderer::isPageName(std::string_view name) {
  // Only lowercase letters, digits and underscore, 1 to 64 characters; "../x" or "Index" fail at
  // their first bad character.
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

std::string PageRenderer::htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // Braces too, so that no escaped text can look like a placeholder of the page.
      case '{': out += "&#123;"; break;
      case '}': out += "&#125;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string> PageRenderer::render(const std::string& name,
                                                const PortalFixtures::Substitutions& subs,
                                                const std::map<std::string, std::string>& extra) const {
  if (!isPageName(name)) return std::nullopt;
  auto it = pages_.find(name);
  if (it == pages_.end()) return std::nullopt;
  // Placeholders of the template first, so that nothing in the extra values (a search
  // keyword) is ever taken for one.
  std::string html = PortalFixtures::expand(it->second, subs);
  for (const auto& [key, value] : extra) {
    std::string marker = "{{" + key + "}}";
    // The search resumes after the inserted value, so a value containing the marker is not
    // replaced again: key "a" with value "{{a}}" is placed once and the loop ends.
    for (std::size_t pos = html.find(marker); pos != std::string::npos;
         pos = html.find(marker, pos + value.size())) {
      html.replace(pos, marker.size(), value);
    }
  }
  return html;
}

std::string PageRenderer::search(const std::string& type, const std::string& keyword,
                                 const PortalFixtures::Substitutions& subs) const {
  // Known types map to a display name and the content action used in each result link; any other
  // type gets no results and its escaped raw text as the name.
  static const std::map<std::string, std::pair<std::string, std::string>> kinds{
      {"1", {"产品", "show"}}, {"2", {"商铺", "shop"}}, {"3", {"资讯", "news"}}};
  auto kind = kinds.find(type);
  std::string results;
  if (kind != kinds.end() && !keyword.empty()) {
    // Three fixed fake hits per search, ids 1 to 3, each labelled with the escaped keyword.
    for (int i = 1; i <= 3; ++i) {
      results += "<li><a href=\"{{root}}index.php?m=content&c=index&a=" + kind->second.second +
                 "&id=" + std::to_string(i) + "&appid={{appid}}\">" + htmlEscape(keyword) + " " +
                 kind->second.first + " " + std::to_string(i) + "</a></li>\n";
    }
  }
  // The results still hold {{root}} and {{appid}}, so they are expanded here; render expands the
  // template before inserting extras and would leave them as they are.
  std::map<std::string, std::string> extra{
      {"typeName", kind != kinds.end() ? kind->second.first : htmlEscape(type)},
      {"keyword", htmlEscape(keyword)},
      {"results", results.empty() ? "<li>没有找到相关结果</li>" : PortalFixtures::expand(results, subs)}};
  auto html = render("search", subs, extra);
  // An empty string when the search template was not loaded.
  return html ? *html : std::string();
}

}  // namespace demo
