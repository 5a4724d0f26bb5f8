#pragma once
// The JavaScript engine of one loaded page (Duktape): runs the page's inline scripts and
// evaluates scripts against them, with limits so that a hostile page cannot hang or starve
// the main loop. There is no DOM, only a few harmless globals pages commonly touch.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Clock.h"

namespace web {

class ScriptEngine {
 public:
  // What the page's globals report.
  struct Page {
    std::string url;        // location.href
    std::string title;      // document.title
    std::string userAgent;  // navigator.userAgent; empty gives defaultUserAgent()
  };

  // Bounds on one run or evaluation (instructions and time), on the engine's heap (which
  // also bounds how far a string or array can grow), and on a page's scripts together.
  // The time limit holds inside long built-ins too (regular expressions, joins, sorts).
  struct Limits {
    base::Seconds timeLimit{2.0};          // real time; zero for none
    std::uint64_t instructionLimit = 0;    // executed instructions, roughly; zero for none
    // Bytes held by the engine; zero for none. A collection cannot be stopped and its cost
    // grows with the square of the heap a page can fill with one deep chain of objects:
    // 8 MB keeps one at tens of milliseconds, far above what inline scripts need.
    std::size_t memoryLimit = 8u << 20;
    // Real time all inline scripts of one page may take together while it loads; the
    // scripts left when it is spent are skipped. Zero for none.
    base::Seconds pageBudget{3.0};
  };

  // The limits new engines get; tests may lower them.
  static Limits& defaultLimits();
  static const std::string& defaultUserAgent();
  // False when the engine had to be built without its runaway guard.
  static bool runawayGuardAvailable();

  explicit ScriptEngine(Page page = {});
  ScriptEngine(Page page, Limits limits);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Runs a script for its effects (a page's inline script). On failure returns false and
  // puts the error's text into `error` when given; the engine stays usable.
  bool run(const std::string& script, const std::string& name = {}, std::string* error = nullptr);
  // The same, given at most `timeLeft` (and never more than the time limit).
  bool run(const std::string& script, const std::string& name, std::string* error,
           base::Seconds timeLeft);

  // Evaluates a script and converts its completion value to text the way a browser's
  // string evaluation does: strings exactly, numbers and booleans as JavaScript prints
  // them, anything else (objects, undefined, null, a thrown error) as empty text.
  std::string evaluate(const std::string& script);

  // Whether the last run or evaluation was stopped by a limit.
  bool lastStoppedByLimit() const;

  const Page& page() const { return page_; }
  const Limits& limits() const { return limits_; }

 // The engine's heap and the limits of the run in progress (opaque; the engine's interrupt
  // check reaches it through the heap).
  struct State;

 private:
  bool execute(const std::string& script, const std::string& name, bool eval, std::string* result,
               std::string* error, std::optional<base::Seconds> timeLeft = std::nullopt);
  void installGlobals();

  Page page_;
  Limits limits_;
  std::unique_ptr<State> state_;
};

}  // namespace web
