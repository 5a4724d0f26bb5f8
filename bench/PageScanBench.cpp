// Cost of reading a page's title and scripts, against pages built to make a naive scanner
// slow: a title of nothing but "&" (each one a reference that never ends) and long runs of
// tags. Time should grow with the page's size, not its square.
#include <string>

#include <benchmark/benchmark.h>

#include "platform/web/Html.h"

namespace {

void BM_TitleOfAmpersands(benchmark::State& state) {
  const std::string page = "<html><head><title>" + std::string(static_cast<std::size_t>(state.range(0)), '&') +
                           "</title></head><body></body></html>";
  for (auto _ : state) benchmark::DoNotOptimize(web::html::title(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TitleOfAmpersands)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Complexity(benchmark::oN);

void BM_ScriptsOfManyTags(benchmark::State& state) {
  std::string page = "<html><body>";
  for (int i = 0; i < state.range(0); ++i) page += "<p class=\"a&amp;b\">x</p><script>var a=1;</script>";
  page += "</body></html>";
  for (auto _ : state) benchmark::DoNotOptimize(web::html::inlineScripts(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScriptsOfManyTags)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
