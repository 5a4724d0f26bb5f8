// Cost of the payments' signatures and of one unified-order exchange with the demo backend.
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "demo/src/DemoBackend.h"
#include "demo/src/PayRoutes.h"
#include "member/pay/RSADataSigner.h"
#include "member/pay/payRequsestHandler.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"

namespace {

// A function-local static, built once on first use, so each signing iteration reuses the same map
// and times only the signature, not building the parameters.
const member::payRequsestHandler::Params& orderSet() {
  static const member::payRequsestHandler::Params params{
      {"appid", "wxdemo000000001001"},     {"mch_id", "1000001001"},
      {"device_info", "APP-001"},          {"nonce_str", "1804289383"},
      {"trade_type", "APP"},               {"body", "演示产品"},
      {"notify_url", "http://127.0.0.1:8080/pub_v2/pay/notify.v2.php"},
      {"out_trade_no", "1797258712"},      {"spbill_create_ip", "196.168.1.1"},
      {"total_fee", "1"}};
  return params;
}

// Handler setup runs once outside the timed loop; each iteration times createMd5Sign on the fixed
// set plus getDebugifo, and DoNotOptimize keeps both results from being discarded as unused.
void BM_Md5OrderSignature(benchmark::State& state) {
  member::payRequsestHandler handler;
  handler.init("wxdemo000000001001", "1000001001");
  handler.setKey("demo1001wxpaykey0000000000000000");
  for (auto _ : state) {
    benchmark::DoNotOptimize(handler.createMd5Sign(orderSet()));
    benchmark::DoNotOptimize(handler.getDebugifo());
  }
}
BENCHMARK(BM_Md5OrderSignature);

// Parse of the key, check of the key, SHA-1 and the private-key operation, Base64, escaping.
void BM_Rsa2048OrderSignature(benchmark::State& state) {
  // The signer is created once before the loop; the order string is fixed, so every iteration
  // signs identical input.
  auto signer = member::CreateRSADataSigner(demo::PayRoutes::pemBody(demo::PayRoutes::merchantPrivateKeyPem()));
  const std::string order =
      "partner=\"2088000000001001\"&seller_id=\"pay1001@demo.example\"&out_trade_no=\"DEMO2001\"&subject=\"演示产品\""
      "&body=\"演示产品\"&total_fee=\"0.01\"&notify_url=\"http://127.0.0.1:8080/\"&service=\"mobile.securitypay.pay\""
      "&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"m.alipay.com\"";
  for (auto _ : state) benchmark::DoNotOptimize(signer->signString(order));
}
BENCHMARK(BM_Rsa2048OrderSignature)->Unit(benchmark::kMicrosecond);

// Sign, send over 127.0.0.1, parse and check the answer, sign the client set.
void BM_UnifiedOrderRoundTrip(benchmark::State& state) {
  // Must come before propertyList("BuildConfig") below, which reads from this resource path.
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
  demo::DemoBackend::Options options;
  // Passed to the member store the backend builds while seeding members; the unified-order route
  // timed below does not use the member store.
  options.hashIterations = 1000;
  demo::DemoBackend backend(options);
  backend.start();
  auto list = base::Bundle::main().propertyList("BuildConfig");
  std::string root = backend.rootURL();
  root.pop_back();
  (*list)["wechatPayHost"] = root;
  // Naming the file after the bound port keeps two benchmark processes, each with its own backend,
  // from writing the same file.
  const auto file = std::filesystem::temp_directory_path() / ("bench-pay-" + std::to_string(backend.port()) + ".plist");
  std::ofstream(file) << base::plist::write(*list);
  // Installed before the loop so every read of BuildConfig during the orders sees the edited host
  // instead of the bundled one.
  base::Bundle::main().overrideResource("BuildConfig", "plist", file);

  // A fresh handler each iteration, so init and setKey are timed too and nothing from a previous
  // order carries over.
  for (auto _ : state) {
    member::payRequsestHandler handler;
    handler.init("wxdemo000000001001", "1000001001");
    handler.setKey("demo1001wxpaykey0000000000000000");
    auto set = handler.sendPaywithOrder_name("演示产品", "1");
    if (!set) state.SkipWithError("the demo refused the order");
    benchmark::DoNotOptimize(set);
  }
  // The override is cleared before its file is removed, and the backend is stopped last, after no
  // order can still reach it.
  base::Bundle::main().clearOverrides();
  std::filesystem::remove(file);
  backend.stop();
}
BENCHMARK(BM_UnifiedOrderRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
