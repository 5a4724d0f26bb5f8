/*
 * Converts XML property lists to JSON values and back using pugixml. parse finds the root value
 * and checks its nesting without recursion before convert walks it recursively, failing with a
 * message at the first element it cannot map. write builds the document through emit, which
 * follows convert's mapping in reverse.
 */
#include "platform/base/PropertyList.h"

#include <cstdlib>
#include <sstream>

#include <pugixml.hpp>

#include "platform/base/Directories.h"
#include "platform/base/Utf8.h"

namespace base::plist {

namespace {

// Deeper than any property list the system reads; conversion and writing recurse per level.
constexpr std::size_t kMaxDepth = 512;

// True when no element lies more than `maxDepth` levels below `root` (without recursion).
bool withinDepth(const pugi::xml_node& top, std::size_t maxDepth) {
  auto firstElement = [](pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
  };
  // The top element counts as level one, so with maxDepth 512 a chain of 513 nested elements
  // fails. Only element nodes count, and the walk climbs back without leaving top, so siblings of
  // top are never visited.
  std::size_t depth = 1;
  pugi::xml_node node = top;
  while (true) {
    if (pugi::xml_node child = firstElement(node.first_child())) {
      if (++depth > maxDepth) return false;
      node = child;
      continue;
    }
    while (true) {
      if (node == top) return true;
      if (pugi::xml_node sibling = firstElement(node.next_sibling())) {
        node = sibling;
        break;
      }
      node = node.parent();
      --depth;
    }
  }
}

// Property list text is UTF-8 by declaration but nothing checks it; JSON writers refuse
// anything else.
std::string textOf(const pugi::xml_node& node) { return utf8::repaired(node.text().get()); }

bool convert(const pugi::xml_node& node, nlohmann::json& out, std::string& error) {
  std::string name = node.name();
  if (name == "dict") {
    out = nlohmann::json::object();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      // A dict must alternate key and value elements; text and comments between them are skipped.
      // A later duplicate key overwrites the earlier one.
      if (std::string(child.name()) != "key") {
        error = "dict entry without a key";
        return false;
      }
      std::string key = textOf(child);
      pugi::xml_node value = child.next_sibling();
      while (value && value.type() != pugi::node_element) value = value.next_sibling();
      if (!value) {
        error = "key '" + key + "' without a value";
        return false;
      }
      nlohmann::json v;
      if (!convert(value, v, error)) return false;
      out[key] = std::move(v);
      // Continuing from the value element makes the loop's next step land on the following key.
      child = value;
    }
    return true;
  }
  if (name == "array") {
    out = nlohmann::json::array();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      nlohmann::json v;
      if (!convert(child, v, error)) return false;
      out.push_back(std::move(v));
    }
    return true;
  }
  // Date and data texts are kept as written; nothing decodes or checks them.
  if (name == "string" || name == "date" || name == "data") {
    out = textOf(node);
    return true;
  }
  if (name == "integer") {
    std::string text = node.text().get();
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be consumed: "5 " and "12abc" fail, as does an empty element, while
    // strtoll accepts leading blanks.
    if (text.empty() || (end && *end != '\0')) {
      error = "bad integer '" + text + "'";
      return false;
    }
    out = v;
    return true;
  }
  if (name == "real") {
    std::string text = node.text().get();
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || (end && *end != '\0')) {
      error = "bad real '" + text + "'";
      return false;
    }
    out = v;
    return true;
  }
  if (name == "true" || name == "false") {
    out = (name == "true");
    return true;
  }
  error = "unknown element <" + name + ">";
  return false;
}

void emit(const nlohmann::json& v, pugi::xml_node parent) {
  if (v.is_object()) {
    auto dict = parent.append_child("dict");
    for (auto it = v.begin(); it != v.end(); ++it) {
      dict.append_child("key").text().set(it.key().c_str());
      emit(it.value(), dict);
    }
  } else if (v.is_array()) {
    auto arr = parent.append_child("array");
    for (const auto& e : v) emit(e, arr);
  } else if (v.is_boolean()) {
    // Integer values are tested before the general number case, so only floating-point values
    // become real.
    parent.append_child(v.get<bool>() ? "true" : "false");
  } else if (v.is_number_integer()) {
    parent.append_child("integer").text().set(std::to_string(v.get<long long>()).c_str());
  } else if (v.is_number()) {
    parent.append_child("real").text().set(v.get<double>());
  } else if (v.is_string()) {
    parent.append_child("string").text().set(v.get<std::string>().c_str());
  } else {
    // Null and any other value become an empty string element, so parse gives them back as empty
    // strings.
    parent.append_child("string");
  }
}

}  // namespace

std::optional<nlohmann::json> parse(const std::string& xml, std::string* error) {
  pugi::xml_document doc;
  auto result = doc.load_buffer(xml.data(), xml.size());
  if (!result) {
    if (error) *error = result.description();
    return std::nullopt;
  }
  pugi::xml_node root = doc.child("plist");
  // Without a plist element, the document's first element is the value; comments and declarations
  // before it are skipped.
  pugi::xml_node value = root ? root.first_child() : doc.first_child();
  while (value && value.type() != pugi::node_element) value = value.next_sibling();
  if (!value) {
    if (error) *error = "empty property list";
    return std::nullopt;
  }
  // Depth is checked before convert, whose recursion takes one call per level.
  if (!withinDepth(value, kMaxDepth)) {
    if (error) *error = "the property list nests deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::nullopt;
  }
  nlohmann::json out;
  std::string err;
  if (!convert(value, out, err)) {
    if (error) *error = err;
    return std::nullopt;
  }
  return out;
}

std::optional<nlohmann::json> readFile(const std::filesystem::path& path, std::string* error) {
  // A read that fails returns nothing; error is passed on to both steps.
  auto bytes = base::readFile(path, kMaxFileSize, error);
  if (!bytes) return std::nullopt;
  return parse(*bytes, error);
}

std::string write(const nlohmann::json& value) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto plist = doc.append_child("plist");
  plist.append_attribute("version") = "1.0";
  emit(value, plist);
  std::ostringstream out;
  doc.save(out, "\t");
  return out.str();
}

}  // namespace base::plist
