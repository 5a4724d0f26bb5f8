#pragma once
// The backend client: every request to the portal's backend is a form-encoded POST through
// this frame, with the application id in the URL and the seven public parameters in the
// body, answered with JSON served as "text/html". The backend operations themselves are
// static functions declared in AppHTTPManagerRequests.h.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/HttpClient.h"

namespace foundation {

class AppHTTPManager : public net::HttpClient {
 public:
  // The shared client, created on first use with the configuration's hostURL of that moment.
  static AppHTTPManager& sharedManager();
  // Drops the shared client so that the next sharedManager() builds a new one (tests, and
  // the program when it starts over with another configuration). Earlier instances stay
  // valid for whoever still holds them.
  static void resetSharedManager();

  // A client on `baseURL` whose answers must be "text/html".
  explicit AppHTTPManager(const std::string& baseURL);

  // Sends `urlText` (a route relative to the base, or an absolute URL) with the public
  // parameters and `parameters` (an object, or null); a caller's key replaces a public one.
  // Both blocks run on the main loop.
  std::shared_ptr<net::HttpOperation> POST(const std::string& urlText, const nlohmann::json& parameters,
                                           Success success, Failure failure);

  // True when the part of the URL after its last "?" contains "appid" anywhere.
  bool isContantAppid(const std::string& urlText) const;

  // os, appid, ver, IP, phonetype, times, keycode; computed afresh on every call.
  nlohmann::json publicParameters() const;
};

}  // namespace foundation
