// Launch to shell complete against the demo backend running in a process of its own, for
// generated portals of 10, 100 and 1000 modules, cold (empty home) and warm (the home of an
// earlier launch), beside the same requests made with libcurl alone: the description, then
// the first page's bars, the page and every module icon in parallel.
//
// Every launch is a fresh process (this program run again with "launch" or "curl"), so that
// nothing of one launch stays in memory for the next; each prints its time and peak memory.
//
//   bench_launch [--runs R] [--modules 10,100,1000]
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/AppDelegate.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/Config.h"
#include "foundation/URLController.h"
#include "app/Registrations.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/Directories.h"
#include "platform/base/MainLoop.h"
#include "platform/base/PropertyList.h"
#include "platform/net/FormEncoding.h"
#include "platform/ui/Application.h"
#include "shell/shell/AppViewModel.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const Clock::time_point kStart = Clock::now();

double msSinceStart() { return std::chrono::duration<double, std::milli>(Clock::now() - kStart).count(); }

long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

// The application's configuration pointed at `root` with `appid`, in `home`.
bool configure(const fs::path& home, const std::string& root, const std::string& appid) {
  base::Directories::setHome(home);
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
  auto config = base::Bundle::main().propertyList("AppConfig");
  if (!config) return false;
  (*config)["appid"] = appid;
  (*config)["host"] = root;
  const fs::path file = home / "AppConfig.plist";
  if (!base::writeFileAtomically(file, base::plist::write(*config))) return false;
  base::Bundle::main().overrideResource("AppConfig", "plist", file);
  foundation::Config::reloadShared();
  return true;
}

// One launch of the application, as the program does it; prints "ms peak_kb".
int launchOnce(const fs::path& home, const std::string& root, const std::string& appid, bool settle) {
  // Exit codes 2, 3 and 4 tell which step failed; child() treats any non-zero status as a failed
  // run.
  if (!configure(home, root, appid)) return 2;
  // A real steady clock, so the launch takes wall time.
  base::MainLoop::main().reset(std::make_shared<base::SteadyClock>());
  app::registerProvidedScreensAndServices();
  auto delegate = std::make_shared<foundation::AppDelegate>();
  ui::Application::shared().setDelegate(delegate);
  ui::Application::shared().launch();
  auto model = std::dynamic_pointer_cast<shell::AppViewModel>(delegate->appViewModel());
  if (!model) return 3;
  // True only if the shell completed. The wait also ends on a failed description or after 120
  // seconds, and both of those give false.
  const bool complete =
      base::MainLoop::main().runUntil([&] { return model->isShellComplete() || model->descriptionFailed(); },
                                      base::Seconds(120), false) &&
      model->isShellComplete();
  // Taken before the settle, so a priming launch's extra downloads are not counted in its time.
  const double ms = msSinceStart();
  if (!complete) return 4;
  // A priming launch lets every download of the launch land in the caches before it ends.
  if (settle) base::MainLoop::main().runUntilIdle(base::Seconds(120), false);
  // VmHWM is the peak resident set in kB.
  std::printf("%.2f %ld\n", ms, statusKb("VmHWM"));
  std::fflush(stdout);
  // _Exit runs no destructors or atexit handlers and does not flush stdio, hence the fflush above
  // it.
  std::_Exit(0);
}

// Returning the full size*n tells libcurl the bytes were handled; anything less would abort the
// transfer with a write error.
std::size_t discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }
std::size_t keep(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// Creates a handle that POSTs a copy of `form` when one is given, or GETs otherwise. The answer is
// appended to `body` when given, or dropped.
CURL* easy(const std::string& url, const std::string* form, std::string* body) {
  CURL* h = curl_easy_init();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  if (form) curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, form->c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, body ? keep : discard);
  if (body) curl_easy_setopt(h, CURLOPT_WRITEDATA, body);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  return h;
}

std::string withAppid(std::string url, const std::string& appid) {
  if (url.find("appid") == std::string::npos) url += (url.find('?') == std::string::npos ? "?" : "&") + ("appid=" + appid);
  return url;
}

// The launch's requests with libcurl alone; prints "ms peak_kb".
int curlOnce(const fs::path& home, const std::string& root, const std::string& appid) {
  // Configured as a launch is, so the manager below works from the same configuration.
  if (!configure(home, root, appid)) return 2;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  foundation::AppHTTPManager manager(root);
  // The form-encoded public parameters are the POST body of both the description and the bars
  // request.
  const std::string form = net::form_encoding::encode(manager.publicParameters());
  std::string answer;
  // The description is fetched alone and first, because its modules decide which requests follow.
  CURL* d = easy(root + "index.php?c=data_app&appid=" + appid, &form, &answer);
  if (curl_easy_perform(d) != CURLE_OK) return 3;
  curl_easy_cleanup(d);
  auto description = nlohmann::json::parse(answer, nullptr, false);
  // The parse does not throw on bad input, so a malformed answer simply fails is_object and gives
  // 4.
  if (!description.is_object() || !description["modules"].is_array() || description["modules"].empty()) return 4;

  CURLM* multi = curl_multi_init();
  // At most four connections to the backend at once, so the remaining transfers queue behind them.
  curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 4L);
  const auto& modules = description["modules"];
  const std::string first = modules[0].value("href", "");
  // The first module's href goes through URLController, falling back to the href itself, and gains
  // an appid. It is posted with the form, while the page itself is fetched by plain GET.
  const std::string barsURL = withAppid(foundation::URLController::stringWithURL(first).value_or(first), appid);
  std::vector<CURL*> handles{easy(barsURL, &form, nullptr), easy(first, nullptr, nullptr)};
  for (const auto& m : modules) handles.push_back(easy(m.value("icon", ""), nullptr, nullptr));
  for (CURL* h : handles) curl_multi_add_handle(multi, h);
  int running = 0;
  // Drives every transfer; the poll waits up to 1000 ms for activity before the next perform.
  do {
    curl_multi_perform(multi, &running);
    if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  } while (running);
  int left = 0;
  bool ok = true;
  // Any finished transfer with a libcurl error fails the run. An HTTP error status still counts as
  // CURLE_OK, since CURLOPT_FAILONERROR is not set.
  while (CURLMsg* msg = curl_multi_info_read(multi, &left))
    if (msg->msg == CURLMSG_DONE && msg->data.result != CURLE_OK) ok = false;
  // Taken before the handles are torn down, so cleanup is not timed.
  const double ms = msSinceStart();
  for (CURL* h : handles) {
    curl_multi_remove_handle(multi, h);
    curl_easy_cleanup(h);
  }
  curl_multi_cleanup(multi);
  if (!ok) return 5;
  std::printf("%.2f %ld\n", ms, statusKb("VmHWM"));
  return 0;
}

// One child's result: milliseconds since that process started, and its peak resident set in kB.
struct Sample {
  double ms = 0;
  long peakKb = 0;
};

// Runs this program again in `mode`; its one line of output is the sample.
bool child(const std::vector<std::string>& args, Sample& sample) {
  int out[2];
  if (pipe(out) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout becomes the pipe, so its single printed line reaches the parent.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Re-executes this same program with the given mode arguments, so each launch starts with
    // fresh memory.
    execv("/proc/self/exe", argv.data());
    // Reached only if exec failed; status 127 makes the parent report failure.
    _exit(127);
  }
  // The parent closes its write end so that read sees end-of-file once the child exits.
  close(out[1]);
  std::string text;
  char buf[256];
  // Reads to end-of-file before waitpid, so the child never blocks on a full pipe.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "bench_launch: " << args[0] << " failed (status " << status << ")\n";
    return false;
  }
  std::istringstream in(text);
  return static_cast<bool>(in >> sample.ms >> sample.peakKb);
}

// Orders samples by time and picks index size/2, so with four samples this is the third fastest.
// peakKb is then raised to the largest of all samples, not the chosen sample's own.
Sample median(std::vector<Sample> s) {
  std::sort(s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
  Sample m = s[s.size() / 2];
  for (const auto& x : s) m.peakKb = std::max(m.peakKb, x.peakKb);
  return m;
}

fs::path freshHome() {
  std::string pattern = (fs::temp_directory_path() / "bench-launch-XXXXXX").string();
  // mkdtemp replaces XXXXXX in place with a unique name and creates the directory.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  return pattern;
}

// The demo backend in a process of its own; its root URL comes from its first line.
struct Backend {
  pid_t pid = -1;
  std::string root;
  // Starts the backend with the comma-separated module counts and blocks until its first stdout
  // line arrives.
  explicit Backend(const std::string& synthetic) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(PORTAL_DEMO_BACKEND_BINARY, PORTAL_DEMO_BACKEND_BINARY, "--synthetic", synthetic.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const auto at = line.find("http://");
    if (at == std::string::npos) throw std::runtime_error("the demo backend did not start");
    root = line.substr(at);
  }
  // Stops the backend with SIGTERM and reaps it.
  ~Backend() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The appid is "7" followed by the module count, e.g. 100 gives "7100".
std::string appidFor(int modules) { return "7" + std::to_string(modules); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // "prime" is a launch that also settles every download before printing.
  if (args.size() >= 4 && (args[0] == "launch" || args[0] == "prime"))
    return launchOnce(args[1], args[2], args[3], args[0] == "prime");
  if (args.size() >= 4 && args[0] == "curl") return curlOnce(args[1], args[2], args[3]);

  int runs = 3;
  std::string counts = "10,100,1000";
  // Options are read in pairs, and runs is at least 1.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--runs") runs = std::max(1, std::atoi(args[i + 1].c_str()));
    if (args[i] == "--modules") counts = args[i + 1];
  }
  std::vector<int> sizes;
  // Empty parts are skipped; a part that is not a number becomes 0 through atoi.
  for (std::istringstream in(counts); in.good();) {
    std::string part;
    std::getline(in, part, ',');
    if (!part.empty()) sizes.push_back(std::atoi(part.c_str()));
  }

  // The backend receives the same count list that the loop below measures.
  Backend backend(counts);
  std::printf("launch to shell complete, median of %d runs, %ld cores; peak = largest VmHWM\n", runs,
              sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("%8s %10s %10s %10s %10s %10s %10s %10s\n", "modules", "cold ms", "warm ms", "curl ms", "warm/curl",
              "cold MB", "warm MB", "curl MB");
  std::vector<std::pair<int, Sample>> colds, warms;
  for (int n : sizes) {
    const std::string appid = appidFor(n);
    std::vector<Sample> cold, warm, curl;
    std::vector<fs::path> homes;
    for (int r = 0; r < runs; ++r) {
      Sample s;
      // Each cold run gets a home of its own, so nothing is cached.
      homes.push_back(freshHome());
      if (!child({"launch", homes.back().string(), backend.root, appid}, s)) return 1;
      cold.push_back(s);
    }
    // A single warm home is primed once and then reused by every warm run.
    const fs::path warmHome = freshHome();
    homes.push_back(warmHome);
    Sample primed;
    if (!child({"prime", warmHome.string(), backend.root, appid}, primed)) return 1;
    for (int r = 0; r < runs; ++r) {
      Sample s;
      if (!child({"launch", warmHome.string(), backend.root, appid}, s)) return 1;
      warm.push_back(s);
      // Each curl run also gets a fresh home, used only for configuration.
      homes.push_back(freshHome());
      if (!child({"curl", homes.back().string(), backend.root, appid}, s)) return 1;
      curl.push_back(s);
    }
    // All homes for this module count are removed before the next count.
    for (const auto& h : homes) fs::remove_all(h);
    const Sample c = median(cold), w = median(warm), u = median(curl);
    colds.emplace_back(n, c);
    warms.emplace_back(n, w);
    std::printf("%8d %10.1f %10.1f %10.1f %10.2f %10.1f %10.1f %10.1f\n", n, c.ms, w.ms, u.ms, w.ms / u.ms,
                c.peakKb / 1024.0, w.peakKb / 1024.0, u.peakKb / 1024.0);
    std::fflush(stdout);
  }
  // Time at count b divided by time at count a, e.g. 400 ms at 100 and 3000 ms at 1000 give 7.5x.
  // It is 0 when a was not measured.
  auto ratio = [](const std::vector<std::pair<int, Sample>>& v, int a, int b) -> double {
    double x = 0, y = 0;
    for (const auto& [n, s] : v) {
      if (n == a) x = s.ms;
      if (n == b) y = s.ms;
    }
    return x > 0 ? y / x : 0;
  };
  std::printf("growth 100 -> 1000 modules: cold %.2fx, warm %.2fx (flat per module: <= 12x)\n",
              ratio(colds, 100, 1000), ratio(warms, 100, 1000));
  return 0;
}
