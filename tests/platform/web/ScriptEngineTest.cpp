#include "platform/web/ScriptEngine.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdio>

#include "platform/base/Log.h"
#include "support/TestEnvironment.h"

namespace {

using web::ScriptEngine;

class ScriptEngineTest : public testsupport::PortalTest {};

// Processor time of the calling thread: unlike real time it does not stretch when the
// machine is busy with other work.
base::Seconds threadTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return base::Seconds(static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9);
}

struct EvalCase {
  const char* script;
  std::string expected;
};

TEST_F(ScriptEngineTest, EvaluationGivesTextLikeABrowser) {
  const EvalCase cases[] = {
      {"'abc'", "abc"},
      {"1 + 2", "3"},
      {"1.5", "1.5"},
      {"1e21", "1e+21"},
      {"0/0", "NaN"},
      {"true", "true"},
      {"3 > 4", "false"},
      {"''", ""},
      {"({url: 'http://a'})", ""},
      {"[1, 2]", ""},
      {"(function () {})", ""},
      {"new String('boxed')", ""},
      {"undefined", ""},
      {"null", ""},
      {"Symbol('s')", ""},
      {"var x = 5;", ""},
      {"var y = 2; y * 21", "42"},
      {"throw new Error('bad')", ""},
      {"throw 'plain'", ""},
      {"function (", ""},
      {"noSuchFunction()", ""},
      {"'\\u4e2d\\u6587'", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"'\xE4\xB8\xAD'", "\xE4\xB8\xAD"},
      {"'\\uD83D\\uDE00'", "\xF0\x9F\x98\x80"},
      {"'\xF0\x9F\x98\x80'.length", "2"},
      {"'a\\uD800b'", "a\xEF\xBF\xBD" "b"},
      {"'line\\nbreak\\u0000end'", std::string("line\nbreak\0end", 14)},
  };
  ScriptEngine engine;
  for (const auto& c : cases) {
    EXPECT_EQ(engine.evaluate(c.script), c.expected) << c.script;
  }
}

TEST_F(ScriptEngineTest, PageFunctionsReturnTheirJsonTextExactly) {
  ScriptEngine engine({"http://127.0.0.1/page", "Shop", ""});
  ASSERT_TRUE(engine.run(R"JS(
    var order = {trade_no: "T-1", price: "0.01", product_name: "\u4e2d\u6587 & more"};
    function getResult() {
      return JSON.stringify({url: "http://127.0.0.1/a?b=1&c=\"q\"", target: "blank"});
    }
    function payResult() { return '{"target":"wxpay","trade_no":"' + order.trade_no + '"}'; }
    function shareResult() { return JSON.stringify({url: "share", content: order}); }
  )JS"));
  EXPECT_EQ(engine.evaluate("getResult()"),
            R"({"url":"http://127.0.0.1/a?b=1&c=\"q\"","target":"blank"})");
  EXPECT_EQ(engine.evaluate("payResult()"), R"({"target":"wxpay","trade_no":"T-1"})");
  EXPECT_EQ(engine.evaluate("shareResult()"),
            "{\"url\":\"share\",\"content\":{\"trade_no\":\"T-1\",\"price\":\"0.01\","
            "\"product_name\":\"\xE4\xB8\xAD\xE6\x96\x87 & more\"}}");
  // Evaluations share the page's globals.
  EXPECT_EQ(engine.evaluate("var counter = 1; counter"), "1");
  EXPECT_EQ(engine.evaluate("++counter"), "2");
}

TEST_F(ScriptEngineTest, AFailingScriptReportsItsErrorAndLeavesTheEngineUsable) {
  ScriptEngine engine;
  std::string error;
  EXPECT_FALSE(engine.run("var kept = 7; missing.property = 1;", "inline", &error));
  EXPECT_NE(error.find("ReferenceError"), std::string::npos) << error;
  EXPECT_FALSE(engine.lastStoppedByLimit());
  EXPECT_FALSE(engine.run("if (", "inline", &error));
  EXPECT_NE(error.find("SyntaxError"), std::string::npos) << error;
  EXPECT_EQ(engine.evaluate("kept"), "7");

  // An error whose own toString throws still comes back as text.
  EXPECT_FALSE(engine.run("throw {toString: function () { throw 'again'; }}", "x", &error));
  EXPECT_EQ(engine.evaluate("kept + 1"), "8");
}

TEST_F(ScriptEngineTest, RunawayScriptsAreStopped) {
  if (!ScriptEngine::runawayGuardAvailable()) GTEST_SKIP() << "engine built without its guard";
  const char* runaways[] = {
      "while (true) {}",
      "for (;;) { var a = 1; }",
      "(function spin() { for (var i = 0; ; i++) {} })()",
      // catching the stop does not keep the script alive
      "while (true) { try { while (true) {} } catch (e) {} }",
      "do {} while (1); 'never'",
  };
  ScriptEngine::Limits limits;
  limits.timeLimit = base::Seconds(0);
  limits.instructionLimit = 2'000'000;
  ScriptEngine engine(ScriptEngine::Page{}, limits);
  for (const char* script : runaways) {
    std::string error;
    EXPECT_FALSE(engine.run(script, "loop", &error)) << script;
    EXPECT_TRUE(engine.lastStoppedByLimit()) << script;
    EXPECT_EQ(engine.evaluate(script), "") << script;
    EXPECT_TRUE(engine.lastStoppedByLimit()) << script;
    // Stopping leaves the engine in working order.
    EXPECT_EQ(engine.evaluate("6 * 7"), "42");
    EXPECT_FALSE(engine.lastStoppedByLimit());
  }
  // Ordinary work well inside the limit runs to its end.
  EXPECT_EQ(engine.evaluate("var s = 0; for (var i = 0; i < 10000; i++) s += i; s"), "49995000");
}

TEST_F(ScriptEngineTest, ARunawayScriptIsStoppedByTheTimeLimitToo) {
  if (!ScriptEngine::runawayGuardAvailable()) GTEST_SKIP() << "engine built without its guard";
  ScriptEngine::Limits limits;
  limits.timeLimit = base::Seconds(0.05);
  ScriptEngine engine(ScriptEngine::Page{}, limits);
  EXPECT_EQ(engine.evaluate("while (true) {}"), "");
  EXPECT_TRUE(engine.lastStoppedByLimit());
  EXPECT_EQ(engine.evaluate("'alive'"), "alive");
}

TEST_F(ScriptEngineTest, LongBuiltInsAreStoppedByTheTimeLimit) {
  if (!ScriptEngine::runawayGuardAvailable()) GTEST_SKIP() << "engine built without its guard";
  // Each runs inside one built-in, with no bytecode between two time checks: a join that
  // grows a string 4 G elements long, backtracking regular expressions (about 20 s a call
  // on 40 characters), a reverse over a huge sparse array.
  const char* scripts[] = {
      "new Array(4294967295).join('x')",
      "/^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab')",
      "/(x+x+)+y/.exec('xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx')",
      // no capture to save: the matcher backtracks without allocating anything
      "/^(?:a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab')",
      "Array.prototype.reverse.call({length: 4294967294})",
  };
  ScriptEngine::Limits limits;
  limits.timeLimit = base::Seconds(0.2);
  ScriptEngine engine(ScriptEngine::Page{}, limits);
  for (const char* script : scripts) {
    auto begin = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_FALSE(engine.run(script, "builtin", &error)) << script;
    EXPECT_TRUE(engine.lastStoppedByLimit()) << script << ": " << error;
    // Generous: unstopped, each runs for many seconds or for ever.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10)) << script;
    EXPECT_EQ(engine.evaluate("'still ' + 'working'"), "still working") << script;
  }
}

TEST_F(ScriptEngineTest, ARunGivenLessTimeThanTheLimitStopsWhenItIsUsed) {
  if (!ScriptEngine::runawayGuardAvailable()) GTEST_SKIP() << "engine built without its guard";
  ScriptEngine::Limits limits;
  limits.timeLimit = base::Seconds(30);
  ScriptEngine engine(ScriptEngine::Page{}, limits);
  auto begin = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_FALSE(engine.run("while (true) {}", "spin", &error, base::Seconds(0.1)));
  EXPECT_TRUE(engine.lastStoppedByLimit());
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  // Time given beyond the limit does not lift it.
  limits.timeLimit = base::Seconds(0.1);
  ScriptEngine tight(ScriptEngine::Page{}, limits);
  EXPECT_FALSE(tight.run("while (true) {}", "spin", &error, base::Seconds(3600)));
  EXPECT_TRUE(tight.lastStoppedByLimit());
}

TEST_F(ScriptEngineTest, MemoryIsCapped) {
  ScriptEngine::Limits limits;
  limits.memoryLimit = 2u << 20;
  ScriptEngine engine(ScriptEngine::Page{}, limits);
  std::string error;
  EXPECT_FALSE(engine.run(R"JS(
    (function () {
      var hoard = [];
      for (;;) hoard.push('x'.repeat(65536) + hoard.length);
    })();
  )JS", "hoard", &error));
  EXPECT_FALSE(error.empty());
  // What the failed script held is garbage now; the engine works on.
  EXPECT_EQ(engine.evaluate("'after'.toUpperCase()"), "AFTER");
  // One block beyond the cap fails on its own.
  EXPECT_EQ(engine.evaluate("'y'.repeat(4000000).length"), "");
  EXPECT_EQ(engine.evaluate("'y'.repeat(4000).length"), "4000");
  // A string that doubles itself stops at the cap, not at the machine's memory.
  EXPECT_FALSE(engine.run("var s = 'z'; for (;;) s += s;", "double", &error));
  EXPECT_FALSE(engine.lastStoppedByLimit());
  EXPECT_EQ(engine.evaluate("typeof s"), "string");
}

TEST_F(ScriptEngineTest, ADeepChainOfObjectsGivesTheMainLoopBackWithinThePagesBudget) {
  // Marking a chain of objects costs the square of its length, and a collection can be
  // stopped by nothing: the engine's heap bounds the chain and its depth of marking the
  // cost of one collection. A run is given the page's whole budget, as a page's first
  // script is; unbounded, this one held the thread for ten minutes (a collection or ten
  // at every allocation near the heap's end, and again after its time was spent).
  const ScriptEngine::Limits limits = ScriptEngine::defaultLimits();
  ASSERT_GT(limits.pageBudget, base::Seconds(0));
  const base::Seconds begin = threadTime();
  {
    ScriptEngine engine({"http://127.0.0.1/chain", "Chain", ""}, limits);
    std::string error;
    EXPECT_FALSE(engine.run("var o = {}, c = o; for (var i = 0; i < 1000000; i++) { c.a = {}; c = c.a; }",
                            "chain", &error, limits.pageBudget));
    EXPECT_FALSE(error.empty());
    // The chain is still held by the page; what the bridge evaluates later ends as well.
    engine.evaluate("typeof o");
  }  // and so does tearing the page's heap down
  EXPECT_LT(threadTime() - begin, limits.pageBudget);
}

TEST_F(ScriptEngineTest, ARunOutOfTimeUnwindsWithoutCollectingGarbage) {
  if (!ScriptEngine::runawayGuardAvailable()) GTEST_SKIP() << "engine built without its guard";
  // A heap of 200 000 linked objects takes a while to mark (about 0.2 s here). Given no
  // time, the next run's allocations fail at once, and each failure would have set off ten
  // collections; the run unwinds instead.
  ScriptEngine::Limits limits;
  limits.timeLimit = base::Seconds(0);
  limits.memoryLimit = 0;
  ScriptEngine engine(ScriptEngine::Page{}, limits);
  ASSERT_TRUE(engine.run("var o = {}, c = o; for (var i = 0; i < 200000; i++) { c.a = {}; c = c.a; }"));
  const base::Seconds begin = threadTime();
  std::string error;
  EXPECT_FALSE(engine.run("var more = []; for (;;) { try { more.push({}); } catch (e) {} }", "more",
                          &error, base::Seconds(0)));
  EXPECT_TRUE(engine.lastStoppedByLimit()) << error;
  EXPECT_LT(threadTime() - begin, base::Seconds(1));
  // Collection works again once the run is over.
  EXPECT_EQ(engine.evaluate("o = null; Duktape.gc(); 'collected'"), "collected");
}

TEST_F(ScriptEngineTest, PagesSeeTheirHarmlessGlobals) {
  ScriptEngine engine({"http://127.0.0.1:8080/index.php?m=a", "Home & Co", "TestAgent/1"});
  EXPECT_EQ(engine.evaluate("window === this"), "true");
  EXPECT_EQ(engine.evaluate("window.document === document"), "true");
  EXPECT_EQ(engine.evaluate("document.title"), "Home & Co");
  EXPECT_EQ(engine.evaluate("location.href"), "http://127.0.0.1:8080/index.php?m=a");
  EXPECT_EQ(engine.evaluate("window.location.href"), "http://127.0.0.1:8080/index.php?m=a");
  EXPECT_EQ(engine.evaluate("navigator.userAgent"), "TestAgent/1");
  EXPECT_EQ(engine.evaluate("typeof document.getElementById"), "undefined");
  EXPECT_EQ(ScriptEngine(ScriptEngine::Page{}).evaluate("navigator.userAgent"), ScriptEngine::defaultUserAgent());

  base::log::Capture capture;
  EXPECT_EQ(engine.evaluate("console.log('hello', 1, {a: 1}); console.warn('w'); 'done'"), "done");
  EXPECT_TRUE(capture.contains("hello 1 [object Object]")) << capture.joined();
  EXPECT_TRUE(capture.contains("w"));
}

TEST_F(ScriptEngineTest, EnginesOfDifferentPagesAreApart) {
  ScriptEngine first({"http://a/", "A", ""});
  ScriptEngine second({"http://b/", "B", ""});
  ASSERT_TRUE(first.run("var secret = 'first page';"));
  EXPECT_EQ(second.evaluate("typeof secret"), "undefined");
  EXPECT_EQ(first.evaluate("secret"), "first page");
}

}  // namespace

