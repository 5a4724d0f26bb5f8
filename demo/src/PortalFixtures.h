#pragma once
// The demo portals and their page bars, read from the JSON files of the fixtures folder.
// URLs inside them carry placeholders that are filled in when an answer is served.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace demo {

class PortalFixtures {
 public:
  struct Portal {
    std::string appid;        // file name without ".json"
    std::string name;         // the portal name that, with the id, makes the key code
    nlohmann::json description;
  };
  // What the placeholders "{{root}}", "{{appid}}" and "{{port}}" stand for.
  struct Substitutions {
    std::string root;   // "http://127.0.0.1:PORT/"
    std::string appid;  // already escaped for use inside a URL
    std::string port;
  };

  // Reads portals/*.json, bars.json and members.json below `dir`. A file that does not
  // parse is logged and left out; the others still load.
  explicit PortalFixtures(const std::filesystem::path& dir);

  const Portal* find(const std::string& appid) const;
  // The portal of template `number` (application id 1000 + number), or nullptr.
  const Portal* forTemplate(int number) const;
  std::vector<std::string> appids() const;
  // Adds a generated portal `appid` of `modules` modules (template 1's skin, one icon each),
  // for trying the client against large descriptions. Returns false without template 1.
  bool addSyntheticPortal(const std::string& appid, int modules);

  // {"node": [...]} for a page node; an unknown node has no bars.
  nlohmann::json barsFor(const std::string& node) const;
  // The members seeded into a fresh member table: [{username, password, question_id, answer}].
  const nlohmann::json& seedMembers() const { return members_; }

  // Every string inside `value` with its placeholders replaced.
  static nlohmann::json expand(const nlohmann::json& value, const Substitutions& subs);
  static std::string expand(std::string text, const Substitutions& subs);

 private:
  std::map<std::string, Portal> portals_;
  nlohmann::json bars_ = nlohmann::json::object();
  nlohmann::json members_ = nlohmann::json::array();
};

}  // namespace demo
