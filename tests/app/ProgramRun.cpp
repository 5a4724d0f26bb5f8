#include "app/ProgramRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/CommandGroups.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"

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

std::string configFor(const std::filesystem::path& dir, const std::string& root, const std::string& appid) {
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
  auto config = base::Bundle::main().propertyList("AppConfig");
  EXPECT_TRUE(config.has_value());
  if (!config) return {};
  (*config)["appid"] = appid;
  (*config)["host"] = root;
  const auto file = dir / "AppConfig.plist";
  std::ofstream(file) << base::plist::write(*config);
  return "--config " + quoted(file.string());
}

void expectNoRefusal(const ProgramRun& run) { EXPECT_EQ(commandErrors(run.err), "") << run.err; }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> treeReports(const std::string& out) {
  std::vector<std::string> reports;
  std::size_t at = 0;
  while ((at = out.find("shell: ", at)) != std::string::npos) {
    const std::size_t end = out.find("\n---\n", at);
    if (end == std::string::npos) {
      reports.push_back(out.substr(at));
      break;
    }
    reports.push_back(out.substr(at, end + 1 - at));
    at = end;
  }
  return reports;
}

std::string lastTree(const std::string& out) {
  const auto at = out.rfind("shell: ");
  return at == std::string::npos ? std::string() : out.substr(at);
}

const std::vector<std::string>& commandNames() {
  static const std::vector<std::string> names = [] {
    const auto table = app::command_groups::standardTable();
    std::vector<std::string> all;
    for (const auto& command : table.commands()) all.push_back(command.name);
    return all;
  }();
  return names;
}

std::string commandErrors(const std::string& err) {
  std::istringstream in(err);
  std::string line, errors;
  while (std::getline(in, line)) {
    for (const auto& name : commandNames()) {
      if (line.rfind(name + ": ", 0) == 0) {
        errors += line + "\n";
        break;
      }
    }
  }
  return errors;
}

ProgramRun ProgramTest::run(const std::string& arguments, const std::string& input) const {
  return runProgram(dir_.path(), arguments, input);
}

ProgramRun ProgramTest::runScript(const std::string& arguments, const std::string& script) const {
  return apptest::runScript(dir_.path(), arguments, script);
}

ProgramRun ProgramTest::runScript(int templateNumber, const std::string& script) const {
  return runScript("--template " + std::to_string(templateNumber), script);
}

}  // namespace apptest
