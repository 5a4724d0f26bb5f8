#include "platform/web/ScriptEngine.h"

#include <duktape.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/base/Log.h"
#include "platform/base/Utf8.h"

extern "C" int portal_web_script_guard_available(void);
extern "C" int portal_web_script_interrupted(void* udata);
extern "C" int portal_web_script_deadline_passed(void* udata);
extern "C" int portal_web_script_hold_collection(void* ctx);
extern "C" void portal_web_script_release_collection(void* ctx);

namespace web {

namespace {

// How many instructions the engine runs between two calls of its interrupt check.
constexpr std::uint64_t kInstructionsPerCheck = 256u * 1024u;
// Inside built-ins the time is read at every this many allocations or native calls.
constexpr unsigned kCallsPerClockRead = 32;
// Room in front of every block for its size, keeping the block's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t)
                                    ? alignof(std::max_align_t)
                                    : sizeof(std::size_t);
constexpr std::size_t kMaxConsoleLine = 2000;

// Duktape hands strings out in CESU-8: characters beyond the basic plane that a script
// built from "\uD83D\uDE00"-style escapes come out as two encoded surrogates. The rest of
// the system reads UTF-8, so pairs are joined and a lone surrogate becomes U+FFFD.
std::string toUtf8(const char* text, std::size_t size) {
  std::string out;
  out.reserve(size);
  auto surrogate = [&](std::size_t i, unsigned lo, unsigned hi) {
    return i + 2 < size && static_cast<unsigned char>(text[i]) == 0xED &&
           static_cast<unsigned char>(text[i + 1]) >= lo &&
           static_cast<unsigned char>(text[i + 1]) <= hi;
  };
  auto value = [&](std::size_t i) {
    return 0xD000u | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
  };
  std::size_t i = 0;
  while (i < size) {
    if (surrogate(i, 0xA0, 0xAF) && surrogate(i + 3, 0xB0, 0xBF)) {
      unsigned cp = 0x10000u + ((value(i) - 0xD800u) << 10) + (value(i + 3) - 0xDC00u);
      base::utf8::append(out, cp);
      i += 6;
    } else if (surrogate(i, 0xA0, 0xBF)) {
      base::utf8::append(out, value(i));  // a lone surrogate comes out as U+FFFD
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

struct ScriptEngine::State {
  duk_context* ctx = nullptr;
  std::size_t used = 0;
  std::size_t memoryLimit = 0;
  // The limits of the run in progress; the check only acts while `active`.
  bool active = false;
  bool tripped = false;
  bool stoppedByLimit = false;
  std::uint64_t checks = 0;
  std::uint64_t checkLimit = 0;
  bool hasDeadline = false;
  std::chrono::steady_clock::time_point deadline;
  unsigned sinceClockRead = 0;
  // Whether garbage collection is held back for the rest of the run in progress.
  bool collectionHeld = false;

  static void* alloc(void* udata, duk_size_t size) {
    auto* s = static_cast<State*>(udata);
    if (size == 0) return nullptr;
    // A built-in that grows a string or an array allocates as it goes: failing it past the
    // deadline makes the engine throw there, however long the built-in's own loop.
    if (s->deadlinePassed()) return s->refuse();
    if (s->memoryLimit != 0 && (size > s->memoryLimit || s->used > s->memoryLimit - size)) {
      return s->refuse();  // the engine collects garbage and, failing that, throws a RangeError
    }
    auto* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (raw == nullptr) return nullptr;
    std::memcpy(raw, &size, sizeof size);
    s->used += size;
    return raw + kHeader;
  }

  static void* realloc(void* udata, void* ptr, duk_size_t size) {
    auto* s = static_cast<State*>(udata);
    if (ptr == nullptr) return alloc(udata, size);
    if (size == 0) {
      free(udata, ptr);
      return nullptr;
    }
    auto* raw = static_cast<unsigned char*>(ptr) - kHeader;
    std::size_t old;
    std::memcpy(&old, raw, sizeof old);
    std::size_t others = s->used - old;
    if (size > old && s->deadlinePassed()) return s->refuse();
    if (s->memoryLimit != 0 && (size > s->memoryLimit || others > s->memoryLimit - size)) {
      return s->refuse();  // the old block stays valid, as the engine expects
    }
    auto* grown = static_cast<unsigned char*>(std::realloc(raw, size + kHeader));
    if (grown == nullptr) return nullptr;
    std::memcpy(grown, &size, sizeof size);
    s->used = others + size;
    return grown + kHeader;
  }

  static void free(void* udata, void* ptr) {
    if (ptr == nullptr) return;
    auto* s = static_cast<State*>(udata);
    auto* raw = static_cast<unsigned char*>(ptr) - kHeader;
    std::size_t size;
    std::memcpy(&size, raw, sizeof size);
    s->used -= size;
    std::free(raw);
  }

  // Only reached when the engine cannot throw (every call here is protected), so this is a
  // fault of the engine itself; it must not return.
  static void fatal(void*, const char* message) {
    base::log::error("page script engine failed: {}", message ? message : "");
    std::abort();
  }

  bool interrupted() {
    if (!active) return false;
    if (tripped) return true;  // must keep answering yes until the error has left the engine
    ++checks;
    if ((checkLimit != 0 && checks >= checkLimit) ||
        (hasDeadline && std::chrono::steady_clock::now() >= deadline)) {
      tripped = true;
    }
    return tripped;
  }

  // Fails an allocation. The engine answers with garbage collections, which it cannot
  // interrupt and which grow with the heap; each one is followed by another attempt, so
  // the clock is read at every refusal, and once the run is out of time collection is
  // held back until it ends: the run then unwinds without collecting.
  void* refuse() {
    if (active && !tripped && hasDeadline) {
      sinceClockRead = 0;
      if (std::chrono::steady_clock::now() >= deadline) tripped = true;
    }
    if (active && tripped && !collectionHeld && ctx != nullptr) {
      collectionHeld = portal_web_script_hold_collection(ctx) != 0;
    }
    return nullptr;
  }

  // Ends a hold on collection; called once the run has left the engine.
  void releaseCollection() {
    if (!collectionHeld) return;
    portal_web_script_release_collection(ctx);
    collectionHeld = false;
  }

  // The time check alone, for places inside built-ins (native calls, each backtracking step
  // of a regular expression, allocations); it reads the clock only now and then.
  bool deadlinePassed() {
    if (!active) return false;
    if (tripped) return true;
    if (!hasDeadline || ++sinceClockRead < kCallsPerClockRead) return false;
    sinceClockRead = 0;
    if (std::chrono::steady_clock::now() >= deadline) tripped = true;
    return tripped;
  }
};

}  // namespace web

extern "C" int portal_web_script_interrupted(void* udata) {
  auto* state = static_cast<web::ScriptEngine::State*>(udata);
  return state != nullptr && state->interrupted() ? 1 : 0;
}

extern "C" int portal_web_script_deadline_passed(void* udata) {
  auto* state = static_cast<web::ScriptEngine::State*>(udata);
  return state != nullptr && state->deadlinePassed() ? 1 : 0;
}

namespace web {

namespace {

duk_ret_t consoleLog(duk_context* ctx) {
  duk_idx_t n = duk_get_top(ctx);
  std::string line;
  for (duk_idx_t i = 0; i < n; ++i) {
    if (i > 0) line += ' ';
    duk_size_t len = 0;
    const char* text = duk_safe_to_lstring(ctx, i, &len);
    line += toUtf8(text, len);
    if (line.size() > kMaxConsoleLine) break;
  }
  if (line.size() > kMaxConsoleLine) line = line.substr(0, kMaxConsoleLine) + "...";
  base::log::info("page console: {}", line);
  return 0;
}

void putString(duk_context* ctx, const char* key, const std::string& value) {
  duk_push_lstring(ctx, value.data(), value.size());
  duk_put_prop_string(ctx, -2, key);
}

}  // namespace

ScriptEngine::Limits& ScriptEngine::defaultLimits() {
  static Limits limits;
  return limits;
}

const std::string& ScriptEngine::defaultUserAgent() {
  static const std::string agent =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 7_0 like Mac OS X) AppleWebKit/537.51.1 "
      "(KHTML, like Gecko) Mobile/11A465";
  return agent;
}

bool ScriptEngine::runawayGuardAvailable() { return portal_web_script_guard_available() != 0; }

ScriptEngine::ScriptEngine(Page page) : ScriptEngine(std::move(page), defaultLimits()) {}

ScriptEngine::ScriptEngine(Page page, Limits limits)
    : page_(std::move(page)), limits_(limits), state_(std::make_unique<State>()) {
  if (page_.userAgent.empty()) page_.userAgent = defaultUserAgent();
  state_->memoryLimit = limits_.memoryLimit;
  state_->ctx = duk_create_heap(&State::alloc, &State::realloc, &State::free, state_.get(),
                                &State::fatal);
  if (state_->ctx == nullptr) {
    base::log::error("page script engine: cannot create a heap");
    return;
  }
  installGlobals();
}

ScriptEngine::~ScriptEngine() {
  if (state_ && state_->ctx != nullptr) duk_destroy_heap(state_->ctx);
}

void ScriptEngine::installGlobals() {
  duk_context* ctx = state_->ctx;
  duk_push_global_object(ctx);

  duk_push_global_object(ctx);
  duk_put_prop_string(ctx, -2, "window");

  duk_push_object(ctx);
  putString(ctx, "title", page_.title);
  putString(ctx, "URL", page_.url);
  duk_put_prop_string(ctx, -2, "document");

  duk_push_object(ctx);
  putString(ctx, "href", page_.url);
  duk_put_prop_string(ctx, -2, "location");

  duk_push_object(ctx);
  putString(ctx, "userAgent", page_.userAgent);
  duk_put_prop_string(ctx, -2, "navigator");

  duk_push_object(ctx);
  for (const char* name : {"log", "info", "warn", "error", "debug"}) {
    duk_push_c_function(ctx, &consoleLog, DUK_VARARGS);
    duk_put_prop_string(ctx, -2, name);
  }
  duk_put_prop_string(ctx, -2, "console");

  duk_pop(ctx);
}

bool ScriptEngine::run(const std::string& script, const std::string& name, std::string* error) {
  return execute(script, name, false, nullptr, error);
}

bool ScriptEngine::run(const std::string& script, const std::string& name, std::string* error,
                       base::Seconds timeLeft) {
  return execute(script, name, false, nullptr, error, timeLeft);
}

std::string ScriptEngine::evaluate(const std::string& script) {
  std::string result;
  std::string error;
  if (!execute(script, "eval", true, &result, &error)) {
    base::log::warn("page script failed: {}", error);
    return {};
  }
  return result;
}

bool ScriptEngine::lastStoppedByLimit() const { return state_->stoppedByLimit; }

bool ScriptEngine::execute(const std::string& script, const std::string& name, bool eval,
                           std::string* result, std::string* error,
                           std::optional<base::Seconds> timeLeft) {
  State& s = *state_;
  s.stoppedByLimit = false;
  if (s.ctx == nullptr) {
    if (error) *error = "no script engine";
    return false;
  }
  duk_context* ctx = s.ctx;
  duk_idx_t top = duk_get_top(ctx);

  s.tripped = false;
  s.checks = 0;
  s.checkLimit = limits_.instructionLimit == 0
                     ? 0
                     : 1 + (limits_.instructionLimit + kInstructionsPerCheck - 1) /
                               kInstructionsPerCheck;
  base::Seconds allowed = limits_.timeLimit;
  if (timeLeft && (allowed.count() <= 0 || *timeLeft < allowed)) allowed = *timeLeft;
  s.hasDeadline = allowed.count() > 0 || timeLeft.has_value();
  if (s.hasDeadline) {
    s.deadline = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::max(allowed, base::Seconds(0)));
  }
  s.sinceClockRead = 0;
  s.active = true;

  duk_push_lstring(ctx, script.data(), script.size());
  std::string file = name.empty() ? page_.url : name;
  duk_push_lstring(ctx, file.data(), file.size());
  duk_int_t rc = duk_pcompile(ctx, eval ? DUK_COMPILE_EVAL : 0);
  if (rc == DUK_EXEC_SUCCESS) rc = duk_pcall(ctx, 0);

  bool ok = rc == DUK_EXEC_SUCCESS;
  if (s.tripped) {
    // The script may have caught the first error; a run that hit a limit never counts.
    ok = false;
    s.stoppedByLimit = true;
    if (error) *error = "script stopped: it ran too long";
  } else if (!ok) {
    if (error) {
      // Still guarded: converting the error may call the page's own toString.
      duk_size_t len = 0;
      const char* text = duk_safe_to_lstring(ctx, -1, &len);
      *error = toUtf8(text, len);
      if (s.tripped) {
        s.stoppedByLimit = true;
        *error = "script stopped: it ran too long";
      }
    }
  } else if (result) {
    result->clear();
    if (duk_is_symbol(ctx, -1)) {
      // a symbol is not text a caller can use
    } else if (duk_is_string(ctx, -1)) {
      duk_size_t len = 0;
      const char* text = duk_get_lstring(ctx, -1, &len);
      *result = toUtf8(text, len);
    } else if (duk_is_number(ctx, -1) || duk_is_boolean(ctx, -1)) {
      duk_size_t len = 0;
      const char* text = duk_to_lstring(ctx, -1, &len);
      *result = std::string(text, len);
    }
  }
  s.active = false;
  s.tripped = false;
  duk_set_top(ctx, top);
  s.releaseCollection();
  return ok;
}

}  // namespace web
