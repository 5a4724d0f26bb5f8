/*
 * Loads the demo's portal descriptions, page bars and seed members from JSON files once at
 * construction and answers lookups from memory afterwards. Each portal is keyed by its file stem,
 * which serves as its appid; addSyntheticPortal clones template 1 under new keys. The expand
 * overloads replace {{root}}, {{appid}} and {{port}} at serving time, in one string or recursively
 * through a JSON value, and return a copy, leaving the stored fixtures untouched.
 */
#include "demo/src/PortalFixtures.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/base/Log.h"

namespace demo {
namespace {

std::optional<nlohmann::json> readJson(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  // Parsing with exceptions off yields a discarded value instead of throwing on bad JSON.
  auto value = nlohmann::json::parse(text.str(), nullptr, false);
  if (value.is_discarded()) {
    base::log::error("demo: fixture {} is not valid JSON", path.filename().string());
    return std::nullopt;
  }
  return value;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a replacement containing the placeholder is not
  // expanded again.
  for (std::size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

}  // namespace

PortalFixtures::PortalFixtures(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "portals", ec)) {
    if (entry.path().extension() != ".json") continue;
    auto value = readJson(entry.path());
    // A portal needs an object holding an object "description"; a missing "portal" name is allowed
    // and reads as empty.
    if (!value || !value->is_object() || !value->contains("description") ||
        !(*value)["description"].is_object()) {
      base::log::error("demo: portal fixture {} left out", entry.path().filename().string());
      continue;
    }
    Portal portal;
    portal.appid = entry.path().stem().string();
    portal.name = value->value("portal", std::string());
    portal.description = (*value)["description"];
    portals_[portal.appid] = std::move(portal);
  }
  // An unreadable folder is logged but not fatal; the bars and members files are still tried.
  if (ec) base::log::error("demo: no portal fixtures under {}", dir.string());
  // A file of the wrong top-level kind is ignored silently, keeping the empty object or array
  // default.
  if (auto bars = readJson(dir / "bars.json"); bars && bars->is_object()) bars_ = *bars;
  if (auto members = readJson(dir / "members.json"); members && members->is_array()) {
    members_ = *members;
  }
}

const PortalFixtures::Portal* PortalFixtures::find(const std::string& appid) const {
  auto it = portals_.find(appid);
  return it == portals_.end() ? nullptr : &it->second;
}

const PortalFixtures::Portal* PortalFixtures::forTemplate(int number) const {
  // Templates 1 to 7 live under appids "1001" to "1007"; number 3 looks up "1003".
  if (number < 1 || number > 7) return nullptr;
  return find(std::to_string(1000 + number));
}

bool PortalFixtures::addSyntheticPortal(const std::string& appid, int modules) {
  const Portal* base = forTemplate(1);
  // Returns false before changing anything when template 1 is missing or the count is negative; an
  // existing portal of the same appid is overwritten.
  if (!base || modules < 0) return false;
  static const char* const kPages[] = {"index", "lists", "news", "shop", "cart", "member", "contact", "show"};
  Portal portal;
  portal.appid = appid;
  portal.name = base->name;
  portal.description = base->description;
  portal.description["id"] = appid;
  portal.description["name"] = "演示门户" + appid;
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < modules; ++i) {
    // Module pages cycle through the eight names, so module 9 is a "lists" page with catid 9 and
    // icon m9.png.
    const std::string page = kPages[i % std::size(kPages)];
    // The URLs keep their placeholders, so expand fills them when served, like the URLs read from
    // the files.
    list.push_back({{"css", ""},
                    {"href", "{{root}}index.php?m=content&c=index&a=" + page + "&catid=" + std::to_string(i) +
                                 "&appid={{appid}}"},
                    {"icon", "{{root}}static/icons/m" + std::to_string(i) + ".png"},
                    {"text", "模块" + std::to_string(i)},
                    {"type", page}});
  }
  portal.description["modules"] = std::move(list);
  portals_[portal.appid] = std::move(portal);
  return true;
}

std::vector<std::string> PortalFixtures::appids() const {
  std::vector<std::string> ids;
  for (const auto& [id, portal] : portals_) ids.push_back(id);
  return ids;
}

nlohmann::json PortalFixtures::barsFor(const std::string& node) const {
  auto it = bars_.find(node);
  // A missing node and a non-array value both give an empty node list rather than null.
  if (it == bars_.end() || !it->is_array()) return {{"node", nlohmann::json::array()}};
  return {{"node", *it}};
}

std::string PortalFixtures::expand(std::string text, const Substitutions& subs) {
  // Only these three placeholders; any other {{...}} text is left alone, such as PageRenderer's
  // extra markers.
  replaceAll(text, "{{root}}", subs.root);
  replaceAll(text, "{{appid}}", subs.appid);
  replaceAll(text, "{{port}}", subs.port);
  return text;
}

nlohmann::json PortalFixtures::expand(const nlohmann::json& value, const Substitutions& subs) {
  // Recurses into arrays and object values; object keys are never expanded, and numbers, booleans
  // and null come back unchanged.
  if (value.is_string()) return expand(value.get<std::string>(), subs);
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& element : value) out.push_back(expand(element, subs));
    return out;
  }
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = expand(it.value(), subs);
    return out;
  }
  return value;
}

}  // namespace demo
