// SPDX-License-Identifier: MIT
// orvinctl's entry point on Windows. The arguments arrive in UTF-16 and
// are handed on in UTF-8, the form every string of the tool and the JSON
// forms is in (the forms open files through the wide API, utf8_paths.h);
// the console shows the tool's output as UTF-8 while it runs and gets its
// own code page back when it ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "forms/utf8_paths.h"
#include "tools/cli.h"
#include "tools/win/windows_places.h"

namespace {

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

// The folder of the installed documentation: bin\..\share\doc\orvin of
// the program's folder, when it is there.
std::string InstalledDocs() {
  std::wstring path(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return std::string();
  path.resize(n);
  const size_t exe = path.find_last_of(L"\\/");
  if (exe == std::wstring::npos) return std::string();
  path.resize(exe);  // the program's folder
  const size_t bin = path.find_last_of(L"\\/");
  if (bin == std::wstring::npos) return std::string();
  const std::wstring docs = path.substr(0, bin) + L"\\share\\doc\\orvin";
  const DWORD attributes = GetFileAttributesW(docs.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::string();
  }
  return orvin::forms::Utf8FromWide(docs);
}

// Started by a double click (Explorer made a console for this program
// alone) without arguments: the usage stays on the screen until Enter.
void KeepConsoleOpenIfOwn(int argc) {
  DWORD processes[2];
  if (argc > 1 || GetConsoleProcessList(processes, 2) != 1) return;
  std::fputs(
      "\nThis is a command-line tool: run it from a command prompt (the Start menu's "
      "\"orvin command prompt\").\nPress Enter to close this window.\n",
      stdout);
  std::fflush(stdout);
  std::fgetc(stdin);
}

}  // namespace

namespace orvin::tools {

std::string WindowsHelpFooter() {
  const std::string docs = InstalledDocs();
  const std::string page = docs.empty()
                               ? std::string("share\\doc\\orvin\\index.html in orvin's folder")
                               : docs + "\\index.html";
  return "\nThe documentation: " + page +
         " (Start menu: orvin documentation). The JSON forms: profile-json.html "
         "and backup-json.html there; their schemas in its schemas folder. One command's "
         "options: orvinctl COMMAND --help.\n";
}

}  // namespace orvin::tools

// What ends orvinctl when an exception escapes everything (a fault of the
// program's own): the exception's message on standard error, then the
// abnormal end std::terminate gives. It stands in for the C++ library's
// default handler, which the library calls by this name: linked
// statically, this one is taken and the library's (with its name
// demangler, some 45 KB of orvinctl.exe) is left out.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  static bool again = false;  // a throw while saying so ends at once
  if (!again) {
    again = true;
    const char* what = "";
    try {
      if (std::current_exception()) std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "orvinctl: ended by an error nothing handled%s%s\n", *what ? ": " : "",
                 what);
  }
  std::abort();
}
}  // namespace __gnu_cxx

int wmain(int argc, wchar_t** argv) {
  const Utf8Console console;
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(orvin::forms::Utf8FromWide(argv[i]));
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const int code = orvin::tools::Main(argc, pointers.data());
  KeepConsoleOpenIfOwn(argc);
  return code;
}
