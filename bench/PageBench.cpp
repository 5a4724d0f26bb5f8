// Opening a page in the headless web view, from 10 KB to 4 MB: the HTTP load from a server on
// 127.0.0.1, the scan for title and scripts, the entities of the text, and the page's inline
// scripts run in a fresh script engine. The cost should grow with the size, not faster:
// compare the "s/byte" counter (real time per byte) across sizes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "demo/http/HttpServer.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/MainLoop.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"

namespace {

// A page of about `size` bytes: paragraphs full of entities, and an inline script every few
// paragraphs that defines a function and a variable.
std::string pageOfSize(std::size_t size) {
  std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>页面 &amp; &quot;测试&quot;</title>"
                     "<script>var counter = 0; function bump(n) { counter += n; return counter; }</script>"
                     "</head><body>";
  for (int i = 0; page.size() < size; ++i) {
    page += "<p class=\"row\">第" + std::to_string(i) +
            "段 &lt;b&gt; &amp; &nbsp; &#20013;&#x6587; &copy; text text text text text text</p>\n";
    if (i % 8 == 0)
      page += "<script>var v" + std::to_string(i) + " = bump(" + std::to_string(i % 7) + "); function f" +
              std::to_string(i) + "(x) { return x + v" + std::to_string(i) + "; }</script>\n";
  }
  page += "</body></html>";
  return page;
}

struct Finish : web::WebViewDelegate {
  bool done = false;
  bool failed = false;
  void didFinishLoad(web::WebView&) override { done = true; }
  void didFailLoadWithError(web::WebView&, const net::Error&) override { done = failed = true; }
};

void BM_OpenPage(benchmark::State& state) {
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
  base::MainLoop::main().reset(std::make_shared<base::SteadyClock>());
  const std::string body = pageOfSize(static_cast<std::size_t>(state.range(0)));
  demo::HttpServer server;
  server.Get("/page.html", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "text/html; charset=utf-8");
  });
  const int port = server.start("127.0.0.1");
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/page.html";
  for (auto _ : state) {
    auto view = std::make_shared<web::WebView>();
    auto delegate = std::make_shared<Finish>();
    view->setDelegate(delegate);
    view->loadRequest(web::WebView::requestWithURL(url));
    base::MainLoop::main().runUntil([&] { return delegate->done; }, base::Seconds(120), false);
    if (delegate->failed || view->title().empty()) {
      state.SkipWithError("the page did not load");
      break;
    }
    benchmark::DoNotOptimize(view->html().data());
  }
  server.stop();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
  state.counters["s/byte"] = benchmark::Counter(static_cast<double>(body.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenPage)
    ->Arg(10 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
