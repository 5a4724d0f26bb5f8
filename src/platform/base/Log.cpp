#include "platform/base/Log.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/sinks/base_sink.h>

namespace base::log {

namespace {

std::mutex& captureMutex() {
  static std::mutex m;
  return m;
}

std::map<const Capture*, std::vector<std::string>>& captures() {
  static std::map<const Capture*, std::vector<std::string>> c;
  return c;
}

// Hands every message to the live captures.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string text(msg.payload.data(), msg.payload.size());
    std::lock_guard<std::mutex> lock(captureMutex());
    for (auto& [capture, lines] : captures()) lines.push_back(text);
  }
  void flush_() override {}
};

struct Loggers {
  std::shared_ptr<spdlog::sinks::ansicolor_stderr_sink_mt> console;
  std::shared_ptr<spdlog::logger> logger;

  Loggers() {
    console = std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>();
    spdlog::level::level_enum consoleLevel = spdlog::level::info;
    if (const char* env = std::getenv("PORTAL_LOG")) consoleLevel = spdlog::level::from_str(env);
    console->set_level(consoleLevel);
    console->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    auto capture = std::make_shared<CaptureSink>();
    capture->set_level(spdlog::level::trace);
    logger = std::make_shared<spdlog::logger>("portal", spdlog::sinks_init_list{console, capture});
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::warn);
  }
};

Loggers& loggers() {
  static Loggers l;
  return l;
}

spdlog::level::level_enum toSpd(Level level) {
  switch (level) {
    case Level::verbose: return spdlog::level::trace;
    case Level::debug: return spdlog::level::debug;
    case Level::info: return spdlog::level::info;
    case Level::warn: return spdlog::level::warn;
    case Level::error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

spdlog::logger& logger() { return *loggers().logger; }

namespace {
std::map<Level, std::string>& levelColours() {
  static std::map<Level, std::string> colours;
  return colours;
}
}  // namespace

void setLevelColour(Level level, const std::string& ansiColour) {
  loggers().console->set_color(toSpd(level), ansiColour);
  std::lock_guard<std::mutex> lock(captureMutex());
  levelColours()[level] = ansiColour;
}

std::string levelColour(Level level) {
  std::lock_guard<std::mutex> lock(captureMutex());
  auto it = levelColours().find(level);
  return it == levelColours().end() ? std::string() : it->second;
}

Capture::Capture() {
  std::lock_guard<std::mutex> lock(captureMutex());
  captures()[this];
}

Capture::~Capture() {
  std::lock_guard<std::mutex> lock(captureMutex());
  captures().erase(this);
}

std::vector<std::string> Capture::lines() const {
  std::lock_guard<std::mutex> lock(captureMutex());
  auto it = captures().find(this);
  return it == captures().end() ? std::vector<std::string>() : it->second;
}

bool Capture::contains(const std::string& text) const {
  auto all = lines();
  return std::any_of(all.begin(), all.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string Capture::joined() const {
  std::string out;
  for (const auto& line : lines()) {
    out += line;
    out += '\n';
  }
  return out;
}

void Capture::clear() {
  std::lock_guard<std::mutex> lock(captureMutex());
  captures()[this].clear();
}

std::string redact(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& secret : secrets) {
    if (secret.empty()) continue;
    std::size_t pos = 0;
    while ((pos = text.find(secret, pos)) != std::string::npos) {
      text.replace(pos, secret.size(), "***");
      pos += 3;
    }
  }
  return text;
}

}  // namespace base::log
