/*
 * Runs the built client through a shell for end-to-end tests and gives helpers that read what it
 * printed. runProgram and runScript run it once: standard input comes from a file, standard error
 * goes to a file, and standard output is read through popen. LiveProgram forks a shell joined to
 * the client by two pipes, so a test can send script lines and read output while the client runs.
 * Every read goes through readSome into outText_, which finish copies into the result. The other
 * helpers split output into tree reports and pick out the error lines that start with a command's
 * name.
 */
#include "app/ProgramRun.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the shell opens it.
  std::ofstream(in) << input;
  // Standard input and standard error are redirected to files, so only standard output comes
  // through the pipe. `arguments` is not quoted, so callers pass text already fit for the shell.
  const std::string command = quoted(PORTAL_CLIENT_BINARY) + " --home " + quoted((dir / "home").string()) + " " +
                              arguments + " < " + quoted(in.string()) + " 2> " + quoted(err.string());
  ProgramRun result;
  FILE* pipe = popen(command.c_str(), "r");
  // If popen fails, the result has status -1 and empty streams.
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The error file is read only after pclose, once the client has ended and the file is complete.
  result.err = readAll(err);
  return result;
}

ProgramRun runScript(const std::filesystem::path& dir, const std::string& arguments, const std::string& script) {
  const auto file = dir / "script.txt";
  std::ofstream(file) << script;
  // No input is passed, so standard input is an empty stdin.txt. Each call in the same folder
  // overwrites script.txt.
  return runProgram(dir, "--virtual-time " + arguments + " --script " + quoted(file.string()));
}

LiveProgram::LiveProgram(const std::filesystem::path& dir, const std::string& arguments, bool virtualTime)
    : errFile_(dir / "stderr.txt") {
  std::signal(SIGPIPE, SIG_IGN);  // a program that ended early fails the test, not the process
  const std::string command = quoted(PORTAL_CLIENT_BINARY) + " --home " + quoted((dir / "home").string()) +
                              (virtualTime ? " --virtual-time " : " ") + arguments + " --script - 2> " +
                              quoted(errFile_.string());
  // `in` becomes the child's standard input and `out` its standard output.
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  // If fork fails, pid_ stays negative and started() is false.
  pid_ = fork();
  // The child closes every original pipe end after dup2. If it kept in[1] open, its standard input
  // would never reach end of file after finish closes in_.
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes the child's ends. Otherwise reading out_ would never see end of file after
  // the child exits.
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
}

void LiveProgram::send(const std::string& text) {
  // Loops over partial writes. It stops silently at the first error or zero-byte write, or when
  // in_ is already closed.
  for (std::size_t done = 0; in_ >= 0 && done < text.size();) {
    const ssize_t n = write(in_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool LiveProgram::readUntil(const std::string& text, std::chrono::seconds limit, std::size_t from) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // `from` is clamped to the text already read. For example, readUntil(x, limit, output().size())
  // waits only for a new occurrence. The time left is worked out again on every pass.
  while (outText_.find(text, std::min(from, outText_.size())) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
  }
  return true;
}

// Checks the child with WNOHANG and keeps reading output in between, so the child does not block
// on a full pipe. It sleeps 20 ms only when no output arrived. If the child was already reaped, it
// returns true at once.
bool LiveProgram::waitForEnd(std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      run_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
      run_.err = readAll(errFile_);
      break;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    if (!readSome(20)) usleep(20000);
  }
  return true;
}

ProgramRun LiveProgram::finish() {
  // Closing the input first lets a script read from "-" reach its end, so the client can quit.
  if (in_ >= 0) close(in_);
  in_ = -1;
  // Drains output until end of file, an error, or 120 s without output.
  while (readSome(120000)) {
  }
  if (out_ >= 0) close(out_);
  out_ = -1;
  // If waitForEnd already reaped the child, run_ is already filled in. A second call, such as the
  // one from the destructor, does nothing but return run_.
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    run_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    run_.err = readAll(errFile_);
  }
  run_.out = outText_;
  return run_;
}

bool LiveProgram::readSome(int milliseconds) {
  if (out_ < 0) return false;
  pollfd p{out_, POLLIN, 0};
  // A poll timeout (0) or error is reported as false, just like end of file.
  if (poll(&p, 1, milliseconds) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(out_, buffer, sizeof buffer);
  if (n <= 0) return false;
  outText_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

void expectInOrder(const ProgramRun& run, const std::vector<std::string>& texts) {
  std::size_t at = 0;
  for (const auto& text : texts) {
    // Each search starts after the end of the previous match, so texts must appear in order
    // without overlapping. For example, {"a", "b"} fails on "ba". ASSERT_NE returns only from this
    // helper, not from the test.
    const auto found = run.out.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << text << "\n" << run.out << "\n" << run.err;
    at = found + text.size();
  }
}

std::string configFor(const std::filesystem::path& dir, const std::string& root, const std::string& appid) {
  // Sets the resource path on the shared main bundle before loading AppConfig.
  base::Bundle::main().setResourcePath(PORTAL_RESOURCES_DIR);
  auto config = base::Bundle::main().propertyList("AppConfig");
  EXPECT_TRUE(config.has_value());
  // A missing resource fails the expectation and returns an empty argument string.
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
  // Each report begins at "shell: " and ends after the newline before "\n---\n". The next search
  // resumes at that separator. An unterminated last report runs to the end of the output.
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
  // Runs from the last "shell: " to the end of the output, including any separator and text after
  // it.
  return at == std::string::npos ? std::string() : out.substr(at);
}

const std::vector<std::string>& commandNames() {
  // Built once, on the first call, from the standard command table.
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
      // A prefix test. Lines that are indented or start with a longer word such as "tapped:" do
      // not match. Each matched line gets a newline, even the last line.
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

// For example, templateNumber 2 gives the arguments "--template 2".
ProgramRun ProgramTest::runScript(int templateNumber, const std::string& script) const {
  return runScript("--template " + std::to_string(templateNumber), script);
}

}  // namespace apptest
