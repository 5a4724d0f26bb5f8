#include "member/pay/XMLHelper.h"

#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "platform/base/Log.h"

namespace member {

namespace {

// The element's own text: its character data and CDATA children, in order; nothing when it
// holds an element or has no text child.
bool ownText(const pugi::xml_node& element, std::string& text) {
  bool any = false;
  for (pugi::xml_node child : element.children()) {
    switch (child.type()) {
      case pugi::node_element:
        return false;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        text += child.value();
        any = true;
        break;
      default:
        break;
    }
  }
  return any;
}

}  // namespace

void XMLHelper::startParse(const std::string& data) {
  dictionary_.clear();
  if (data.empty()) return;
  if (data.size() > kMaxAnswerSize) {
    base::log::warn("XML answer of {} bytes not read", data.size());
    return;
  }
  pugi::xml_document doc;
  // Entities are expanded (only the predefined ones and character references exist in
  // pugixml); whitespace-only text is dropped, so a lone newline is never a value.
  pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size(), pugi::parse_default);
  if (!parsed) {
    base::log::warn("XML answer does not parse: {}", parsed.description());
    return;
  }
  Dictionary found;
  std::vector<std::pair<pugi::xml_node, int>> stack;
  for (pugi::xml_node child = doc.last_child(); child; child = child.previous_sibling())
    if (child.type() == pugi::node_element) stack.emplace_back(child, 1);
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxDepth) {
      base::log::warn("XML answer nested deeper than {} levels not read", kMaxDepth);
      return;
    }
    std::string text;
    if (ownText(node, text)) {
      if (std::string(node.name()) != "root") found[node.name()] = std::move(text);
      continue;
    }
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == pugi::node_element) stack.emplace_back(child, depth + 1);
  }
  dictionary_ = std::move(found);
}

}  // namespace member
