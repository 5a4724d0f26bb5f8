#pragma once
// The demo portal's web pages: HTML templates from the pages folder, filled with the server's
// root, the caller's application id and what the page shows (member, search results).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "demo/src/PortalFixtures.h"

namespace demo {

class PageRenderer {
 public:
  // Reads every <name>.html below `dir` once.
  explicit PageRenderer(const std::filesystem::path& dir);

  // The page `name` with its placeholders filled; nullopt for an unknown name. `extra` fills
  // further "{{key}}" placeholders after the template's own; its values must already be
  // HTML-safe.
  std::optional<std::string> render(const std::string& name,
                                    const PortalFixtures::Substitutions& subs,
                                    const std::map<std::string, std::string>& extra = {}) const;

  // The search results page for a type (1 products, 2 shops, 3 news) and a keyword.
  std::string search(const std::string& type, const std::string& keyword,
                     const PortalFixtures::Substitutions& subs) const;

  bool has(const std::string& name) const { return pages_.count(name) != 0; }

  static std::string htmlEscape(std::string_view text);
  // Page names are plain identifiers; anything else never reaches the file system.
  static bool isPageName(std::string_view name);

 private:
  std::map<std::string, std::string> pages_;
};

}  // namespace demo
