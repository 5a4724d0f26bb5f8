// Cost of framing one backend request: the key code cipher, the public parameters (one read
// of the configuration resource each), the form body and the parsing of a typical answer.
#include <benchmark/benchmark.h>

#include "foundation/AppHTTPManager.h"
#include "foundation/StringCategory.h"
#include "platform/base/Bundle.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/JsonResponseSerializer.h"

namespace {

// Each benchmark that touches the configuration calls this itself instead of relying on another
// benchmark having run first.
void useResources() { base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR); }

void BM_KeyCode(benchmark::State& state) {
  useResources();
  // A string of `state.range(0)` copies of 'k'; the three registered sizes (14, 256, 1016 bytes)
  // show how the cipher's cost grows with input length.
  std::string input(static_cast<std::size_t>(state.range(0)), 'k');
  for (auto _ : state) benchmark::DoNotOptimize(string_category::encryptUseDES(input));
}
BENCHMARK(BM_KeyCode)->Arg(14)->Arg(256)->Arg(1016);

void BM_PublicParameters(benchmark::State& state) {
  useResources();
  // No request is sent to this root; only the parameters built for it are timed.
  foundation::AppHTTPManager manager("http://127.0.0.1/");
  for (auto _ : state) benchmark::DoNotOptimize(manager.publicParameters());
}
BENCHMARK(BM_PublicParameters);

void BM_FormBody(benchmark::State& state) {
  useResources();
  foundation::AppHTTPManager manager("http://127.0.0.1/");
  // The public parameters are built once outside the loop, so only the form encoding of the
  // finished set is timed.
  nlohmann::json body = manager.publicParameters();
  body["username"] = "13800000000";
  body["password"] = "secret-123";
  for (auto _ : state) benchmark::DoNotOptimize(net::form_encoding::encode(body));
}
BENCHMARK(BM_FormBody);

void BM_ParseAnswer(benchmark::State& state) {
  // Constructed with "text/html" as an accepted type, matching the Content-Type the response below
  // carries.
  net::JsonResponseSerializer serializer({"text/html"});
  net::HttpResponse response;
  response.status = 200;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  nlohmann::json modules = nlohmann::json::array();
  for (int i = 0; i < 20; ++i)
    modules.push_back({{"text", "模块" + std::to_string(i)}, {"href", "http://127.0.0.1/index.php?m=a&c=b"},
                       {"icon", "http://127.0.0.1/icon.png"}, {"type", "1"}});
  // The body (20 modules) is serialized once, so every iteration parses the same bytes.
  response.body = nlohmann::json{{"flag", 1}, {"template", 3}, {"modules", modules}}.dump();
  for (auto _ : state) benchmark::DoNotOptimize(serializer.responseObject(response));
}
BENCHMARK(BM_ParseAnswer);

}  // namespace

BENCHMARK_MAIN();
