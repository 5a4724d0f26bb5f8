/*
 * Plays the pay service's unified-order endpoint: the request XML is parsed into a flat field map,
 * matched to a fixture portal by its pay appid and merchant id, checked against the MD5 signature
 * made with that portal's API key, and answered with signed XML. sign, parseXml and toXml are
 * shared helpers, so the answer is signed the same way as the request. The returned Outcome also
 * carries the parsed order and, on success, the new prepay id.
 */
#include "demo/src/WeChatPayDesk.h"

#include <algorithm>
#include <vector>

#include <pugixml.hpp>

#include "platform/crypto/Crypto.h"
#include "platform/crypto/Rsa.h"

namespace demo {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Ascending by character code, runs of decimal digits compared by their value ("a2" < "a10").
bool numericLess(const std::string& a, const std::string& b) {
  // "a2" against "a10" compares the digit runs "2" and "10": after stripping leading zeros the
  // shorter run is smaller, so "a2" comes first. Runs such as "007" and "7" count as equal and the
  // comparison continues after them.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
      nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // When one string runs out first, the one with fewer characters left is smaller; equal
  // remainders mean neither is less.
  return a.size() - i < b.size() - j;
}

// The service writes every value as a CDATA section; a "]]>" inside one is split across two.
std::string cdata(const std::string& text) {
  std::string out = "<![CDATA[";
  std::size_t from = 0;
  // "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which a parser reads back as "a]]>b".
  for (std::size_t at = text.find("]]>"); at != std::string::npos; at = text.find("]]>", from)) {
    out += text.substr(from, at - from) + "]]]]><![CDATA[>";
    from = at + 3;
  }
  return out + text.substr(from) + "]]>";
}

WeChatPayDesk::Fields refusal(const std::string& message) {
  return {{"return_code", "FAIL"}, {"return_msg", message}};
}

}  // namespace

std::string WeChatPayDesk::sign(const Fields& fields, const std::string& merchantKey) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : fields) keys.push_back(key);
  // Keys are sorted by numericLess rather than the map's byte order; empty values and the "sign"
  // and "key" fields are skipped, and the merchant key is appended last.
  std::sort(keys.begin(), keys.end(), numericLess);
  std::string text;
  for (const auto& key : keys) {
    const std::string& value = fields.at(key);
    if (value.empty() || key == "sign" || key == "key") continue;
    text += key + "=" + value + "&";
  }
  text += "key=" + merchantKey;
  // Upper-case hex of the MD5: fields {b:"2", a:"1"} with merchant key K hash the text
  // "a=1&b=2&key=K".
  return crypto::hexUpper(crypto::md5(text));
}

std::optional<WeChatPayDesk::Fields> WeChatPayDesk::parseXml(const std::string& body) {
  pugi::xml_document doc;
  if (!doc.load_buffer(body.data(), body.size())) return std::nullopt;
  pugi::xml_node root = doc.document_element();
  if (!root) return std::nullopt;
  Fields fields;
  for (pugi::xml_node child : root.children()) {
    // Only direct element children of the root become fields; a repeated name keeps its last
    // value.
    if (child.type() == pugi::node_element) fields[child.name()] = child.text().get();
  }
  return fields;
}

std::string WeChatPayDesk::toXml(const Fields& fields) {
  std::string xml = "<xml>\n";
  for (const auto& [key, value] : fields) {
    // Fields come out in the map's key order, each value wrapped by cdata.
    xml += "<" + key + ">" + cdata(value) + "</" + key + ">\n";
  }
  return xml + "</xml>";
}

WeChatPayDesk::Outcome WeChatPayDesk::unifiedOrder(const std::string& body) const {
  Outcome outcome;
  auto fields = parseXml(body);
  if (!fields) {
    outcome.answer = toXml(refusal("XML格式错误"));
    return outcome;
  }
  outcome.order = *fields;
  const PortalFixtures::Portal* merchant = nullptr;
  // Linear scan of all portals; the empty-appid check keeps a request without appid from matching
  // a portal that has no pay appid.
  for (const auto& id : fixtures_.appids()) {
    const auto* portal = fixtures_.find(id);
    const auto& d = portal->description;
    if (d.value("wxpayappid", std::string()) == (*fields)["appid"] &&
        d.value("wxpaymerid", std::string()) == (*fields)["mch_id"] && !(*fields)["appid"].empty()) {
      merchant = portal;
      break;
    }
  }
  if (!merchant) {
    outcome.answer = toXml(refusal("商户号不存在"));
    return outcome;
  }
  // A merchant without an API key is refused with the same signature error.
  std::string key = merchant->description.value("wxpayapikey", std::string());
  // Compared in constant time, as the client compares the answer's signature: the time a
  // refusal takes tells nothing of how much of a guessed signature was right.
  if (key.empty() || !crypto::constantTimeEquals((*fields)["sign"], sign(*fields, key))) {
    outcome.answer = toXml(refusal("签名错误"));
    return outcome;
  }
  Fields answer{{"return_code", "SUCCESS"},
                {"return_msg", "OK"},
                {"appid", (*fields)["appid"]},
                {"mch_id", (*fields)["mch_id"]},
                {"nonce_str", crypto::hexUpper(crypto::randomBytes(16))}};
  // Missing required fields still give a SUCCESS return_code: the request was accepted, and the
  // failure is reported through result_code and err_code.
  bool complete = true;
  for (const char* required : {"body", "out_trade_no", "total_fee", "nonce_str", "trade_type"}) {
    if ((*fields)[required].empty()) complete = false;
  }
  if (!complete) {
    answer["result_code"] = "FAIL";
    answer["err_code"] = "PARAM_ERROR";
    answer["err_code_des"] = "缺少必填参数";
  } else {
    // A prepay id only for a complete order: "wx" followed by 28 hex digits.
    outcome.prepayId = "wx" + crypto::hexLower(crypto::randomBytes(14));
    answer["result_code"] = "SUCCESS";
    answer["trade_type"] = (*fields)["trade_type"];
    answer["prepay_id"] = outcome.prepayId;
  }
  // Signed with the same merchant key once every field is set, so the signature also covers
  // result_code and prepay_id.
  answer["sign"] = sign(answer, key);
  outcome.answer = toXml(answer);
  return outcome;
}

}  // namespace demo
