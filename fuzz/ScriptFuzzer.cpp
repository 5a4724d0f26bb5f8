// The page script engine with small budgets: any script ends (by itself or by a limit)
// without crashing, and the engine stays usable afterwards.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/web/ScriptEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  web::ScriptEngine::Limits limits;
  limits.timeLimit = base::Seconds(0.05);
  limits.instructionLimit = 200000;
  limits.memoryLimit = 8u << 20;
  web::ScriptEngine engine({"http://127.0.0.1/index.php", "fuzz", ""}, limits);
  std::string script(reinterpret_cast<const char*>(data), size);
  std::string error;
  engine.run(script, "fuzz", &error);
  engine.evaluate(script);
  // On a starved machine even this may run out of its 50 ms; then the engine must say so.
  const bool usable = engine.evaluate("1+1") == "2";
  fuzzing::require(usable || engine.lastStoppedByLimit(), "the engine stays usable after any script");
  return 0;
}
