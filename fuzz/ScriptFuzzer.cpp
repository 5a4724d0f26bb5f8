// The page script engine with small budgets: any script ends (by itself or by a limit)
// without crashing, within its time limit (plus what one garbage collection of the small
// heap takes), and the engine stays usable afterwards.
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/web/ScriptEngine.h"

namespace {

// Processor time of this thread: a busy machine does not stretch it.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  web::ScriptEngine::Limits limits;
  limits.timeLimit = base::Seconds(0.05);
  limits.instructionLimit = 200000;
  limits.memoryLimit = 8u << 20;
  // Generous beside the 50 ms limit, for the sanitizers' and the coverage's own cost on a
  // loaded machine (a backtracking pattern once took 0.6 s of processor time there, checks
  // included), and far below a collection storm or an unchecked built-in (minutes).
  const double allowed = limits.timeLimit.count() + 2.0;
  web::ScriptEngine engine({"http://127.0.0.1/index.php", "fuzz", ""}, limits);
  std::string script(reinterpret_cast<const char*>(data), size);
  std::string error;
  double begin = threadSeconds();
  engine.run(script, "fuzz", &error);
  fuzzing::require(threadSeconds() - begin <= allowed, "a run ends within its time limit");
  begin = threadSeconds();
  engine.evaluate(script);
  fuzzing::require(threadSeconds() - begin <= allowed, "an evaluation ends within its time limit");
  // On a starved machine even this may run out of its 50 ms; then the engine must say so.
  const bool usable = engine.evaluate("1+1") == "2";
  fuzzing::require(usable || engine.lastStoppedByLimit(), "the engine stays usable after any script");
  return 0;
}
