// SPDX-License-Identifier: MIT
// Runs orvinctl as a child process, the one way every test that runs it
// does: directly (standard input given, standard output and standard error
// kept apart, an interrupt sent at a given text) or through a POSIX shell.
#pragma once

#include <string>
#include <vector>

namespace orvin::test {

struct ToolResult {
  int exit_code = -1;  // -1 when it did not exit normally
  int signal = 0;      // the signal that ended it, if one did
  std::string out;     // standard output (RunToolShell: with standard error if merged)
  std::string err;     // standard error (RunTool only)
};

// The environment setting for a run that starts from a fresh simulated
// mouse and keeps no state.
extern const std::vector<std::string> kFreshSimState;

// args are the arguments after the program name; input is written to its
// standard input, which is then closed; env holds NAME=VALUE settings.
// When interrupt_at is given, the tool gets SIGINT once its standard output
// shows that text.
ToolResult RunTool(const std::vector<std::string>& args, const std::string& input = "",
                   const std::vector<std::string>& env = {}, const char* interrupt_at = nullptr);

// What RunToolShell does with the command's standard error.
enum class ToolStderr {
  kDiscarded,   // to /dev/null: out is standard output only
  kWithStdout,  // merged into out, as 2>&1
};

// command: a shell command in which the first @ stands for orvinctl; its
// exit code is the shell's.
ToolResult RunToolShell(std::string command, ToolStderr stderr_to);

// A file in the test's temporary directory holding text; returns its path.
std::string TempFile(const std::string& name, const std::string& text);

}  // namespace orvin::test
