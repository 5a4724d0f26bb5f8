#pragma once
// Runs the built portal-client as a person would from a shell, for the program's end-to-end
// tests: arguments, standard input or a script file, and what it printed on each stream.
#include <filesystem>
#include <string>
#include <vector>

namespace apptest {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Single-quoted for the shell (the test folders hold no quotes).
std::string quoted(const std::string& text);
std::string readAll(const std::filesystem::path& file);

// portal-client --home DIR/home ARGUMENTS, with `input` on its standard input.
ProgramRun runProgram(const std::filesystem::path& dir, const std::string& arguments, const std::string& input = "");
// portal-client --home DIR/home --virtual-time ARGUMENTS --script FILE, FILE holding `script`.
ProgramRun runScript(const std::filesystem::path& dir, const std::string& arguments, const std::string& script);

// The output holds every text, in this order.
void expectInOrder(const ProgramRun& run, const std::vector<std::string>& texts);
// No command reported that it could not be done.
void expectNoRefusal(const ProgramRun& run);

}  // namespace apptest
