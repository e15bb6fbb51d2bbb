// SPDX-License-Identifier: MIT
// orvinctl's entry point on Windows. The arguments arrive in UTF-16 and
// are handed on in UTF-8, the form every string of the tool and the JSON
// forms is in (the forms open files through the wide API, utf8_paths.h);
// the console shows the tool's output as UTF-8 while it runs and gets its
// own code page back when it ends.
#include <windows.h>

#include <string>
#include <vector>

#include "tools/cli.h"

namespace {

std::string Narrow(const wchar_t* wide) {
  const int length = static_cast<int>(wcslen(wide));
  if (length == 0) return std::string();
  // An unpaired surrogate becomes U+FFFD; nothing else can fail here.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), size, nullptr, nullptr);
  return out;
}

class Utf8Console {
 public:
  Utf8Console() : output_(GetConsoleOutputCP()), input_(GetConsoleCP()) {
    if (output_ != 0) SetConsoleOutputCP(CP_UTF8);
    if (input_ != 0) SetConsoleCP(CP_UTF8);
  }
  ~Utf8Console() {
    if (output_ != 0) SetConsoleOutputCP(output_);
    if (input_ != 0) SetConsoleCP(input_);
  }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  UINT output_;  // 0 without a console (output to a pipe or a file)
  UINT input_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Utf8Console console;
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(Narrow(argv[i]));
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return orvin::tools::Main(argc, pointers.data());
}
