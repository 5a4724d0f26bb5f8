#include "app/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace apptest {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ProgramRun runProgram(const std::filesystem::path& dir, const std::string& arguments, const std::string& input) {
  const auto in = dir / "stdin.txt";
  const auto err = dir / "stderr.txt";
  std::ofstream(in) << input;
  const std::string command = quoted(PORTAL_CLIENT_BINARY) + " --home " + quoted((dir / "home").string()) + " " +
                              arguments + " < " + quoted(in.string()) + " 2> " + quoted(err.string());
  ProgramRun result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = readAll(err);
  return result;
}

ProgramRun runScript(const std::filesystem::path& dir, const std::string& arguments, const std::string& script) {
  const auto file = dir / "script.txt";
  std::ofstream(file) << script;
  return runProgram(dir, "--virtual-time " + arguments + " --script " + quoted(file.string()));
}

void expectInOrder(const ProgramRun& run, const std::vector<std::string>& texts) {
  std::size_t at = 0;
  for (const auto& text : texts) {
    const auto found = run.out.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << text << "\n" << run.out << "\n" << run.err;
    at = found + text.size();
  }
}

void expectNoRefusal(const ProgramRun& run) {
  for (const char* command : {"tap: ", "type: ", "key: ", "pick: ", "alert: ", "open: ", "tap-tab: ", "back: ", "swipe: "})
    EXPECT_EQ(run.err.find(command), std::string::npos) << run.err;
}

}  // namespace apptest
