// Cost of the log's masking: a typical own line, a page's console line with escapes, and
// hostile text of growing size (escapes, keys and brackets everywhere), which must grow in
// proportion to its length.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/Log.h"

namespace {

void BM_MaskOwnLine(benchmark::State& state) {
  base::log::LiveSecret session("0123456789abcdef0123456789abcdef");
  const std::string line = "page load finished: http://127.0.0.1:8080/index.php?m=content&c=index&a=show (200)";
  for (auto _ : state) benchmark::DoNotOptimize(base::log::shownLine(line));
}
BENCHMARK(BM_MaskOwnLine);

void BM_MaskConsoleLine(benchmark::State& state) {
  base::log::LiveSecret session("0123456789abcdef0123456789abcdef");
  const std::string line =
      "page console: http%3A%2F%2F127.0.0.1%2Findex.php%3Fa%3Dshow%26session_id%3D0123456789abcdef0123456789abcdef "
      "{\"u\":\"http:\\/\\/127.0.0.1\\/index.php?a=show&amp;x=1\"}";
  for (auto _ : state) benchmark::DoNotOptimize(base::log::shownLine(line));
}
BENCHMARK(BM_MaskConsoleLine);

void BM_MaskHostileText(benchmark::State& state) {
  base::log::LiveSecret session("0123456789abcdef0123456789abcdef");
  std::string text;
  while (text.size() < static_cast<std::size_t>(state.range(0)))
    text += "%25&#0000;\\u00token=[{\"<session_id <input name=token value=";
  for (auto _ : state) benchmark::DoNotOptimize(base::log::masked(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MaskHostileText)->Arg(4 << 10)->Arg(64 << 10)->Arg(256 << 10);

}  // namespace

BENCHMARK_MAIN();
