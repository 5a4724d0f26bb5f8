#pragma once
// The merchant pay service's unified order as the demo serves it: reads the signed XML
// order, checks the merchant and the MD5 signature with the merchant key of the demo portal
// that owns the merchant, and answers a signed XML document with a prepay id.
#include <map>
#include <string>

#include "demo/src/PortalFixtures.h"

namespace demo {

class WeChatPayDesk {
 public:
  using Fields = std::map<std::string, std::string>;
  struct Outcome {
    std::string answer;  // the XML answer
    Fields order;        // the order's fields as received (empty when the body did not parse)
    std::string prepayId;  // empty when the order was refused
  };

  explicit WeChatPayDesk(const PortalFixtures& fixtures) : fixtures_(fixtures) {}

  Outcome unifiedOrder(const std::string& body) const;

  // The signature rule of the pay service: keys sorted (digit runs by value), empty values,
  // "sign" and "key" left out, "k=v&" pairs, then "key=" and the merchant key; MD5 in
  // upper-case hexadecimal.
  static std::string sign(const Fields& fields, const std::string& merchantKey);
  // The flat element name → text table of an XML document; nullopt when it does not parse.
  static std::optional<Fields> parseXml(const std::string& body);
  // The service's answer form: one element per field, each value in a CDATA section.
  static std::string toXml(const Fields& fields);

 private:
  const PortalFixtures& fixtures_;
};

}  // namespace demo
