// SPDX-License-Identifier: MIT
#include "hosts/library.h"

#include <cstdlib>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace orvin::host {
namespace {

// Copying this record copies the raw handle, and destroying it closes nothing; a failed load
// therefore has to call Close itself.
struct Loaded {
  Api api;
  bool loaded = false;
  bool simulated = false;
  std::string path;
#ifdef _WIN32
  HMODULE module = nullptr;
#else
  void* handle = nullptr;
#endif
};

Loaded& State() {
  static Loaded state;
  return state;
}

std::mutex& LoadMutex() {
  static std::mutex mutex;
  return mutex;
}

const char* StandardName(Flavour flavour) {
#ifdef _WIN32
  return flavour == Flavour::kSimulated ? "orvin_dll_sim.dll" : "orvin_dll.dll";
#else
  return flavour == Flavour::kSimulated ? "liborvin_dll_sim.so.0" : "liborvin_dll.so.0";
#endif
}

#ifdef _WIN32

// Passing -1 as the length makes the count include the terminating null: "abc" gives n = 4, and
// the last resize cuts the result back to 3. Text that cannot be converted gives an empty string.
std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string Narrow(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// The system's text for code, with its inserts (%1 and on: the file, in the
// texts of a load) filled in with argument rather than printed as they are.
std::string SystemMessage(DWORD code, const std::string& argument) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n > 0 && buffer != nullptr ? Narrow(buffer) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
    size_t end = at + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == at + 1) {
      ++at;
      continue;
    }
    text.replace(at, end - at, argument);
    at += argument.size();
  }
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code)
                      : text + " (error " + std::to_string(code) + ")";
}

// A bare name is searched for in the executable's folder and the system
// folders only; a path is loaded from where it names (its own folder first
// for what it imports). The working folder is never searched.
bool Open(Loaded& state, const std::string& name, std::string* error) {
  const bool is_path = name.find_first_of("/\\:") != std::string::npos;
  std::wstring wide = Widen(name);
  DWORD flags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
  if (is_path) {
    wchar_t full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, full, nullptr);
    if (n > 0 && n < MAX_PATH * 4) wide = full;
    flags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
  }
  HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, flags);
  if (module == nullptr) {
    *error = "cannot load the library " + name + ": " + SystemMessage(GetLastError(), name);
    return false;
  }
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH * 4);
  state.path = n > 0 && n < MAX_PATH * 4 ? Narrow(path) : name;
  state.module = module;
  return true;
}

void* Find(Loaded& state, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(state.module, symbol));
}

// The variable's value in UTF-8, read through the wide-character call: the
// narrow environment is in the ANSI code page, where a path outside it is
// lost. Empty when it is not set.
std::string Environment(const char* name) {
  const std::wstring wide_name = Widen(name);
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        GetEnvironmentVariableW(wide_name.c_str(), &value[0], static_cast<DWORD>(value.size()));
    if (n == 0) return std::string();  // not set, or set to nothing
    if (n < value.size()) {
      value.resize(n);
      return Narrow(value.c_str());
    }
    value.assign(n, L'\0');  // n counts the terminating zero here
  }
}

void Close(Loaded& state) {
  if (state.module != nullptr) FreeLibrary(state.module);
  state.module = nullptr;
}

#else

bool Open(Loaded& state, const std::string& name, std::string* error) {
  // Clears any earlier error, so the text read after a failed dlopen belongs to this call.
  dlerror();
  // RTLD_NOW makes unresolved functions fail here, where they can be reported, instead of at a
  // later call. RTLD_LOCAL keeps the library's symbols from resolving references in libraries
  // loaded afterwards.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    std::string reason = why != nullptr ? why : "unknown reason";
    // dlerror begins with the file's name, which the message already gives.
    if (reason.compare(0, name.size() + 2, name + ": ") == 0) reason.erase(0, name.size() + 2);
    *error = "cannot load the library " + name + ": " + reason;
    return false;
  }
  state.path = name;
  link_map* map = nullptr;
  // The link map holds the name under which the loader found the file, which for a bare name shows
  // where the search ended. Without one, the requested name stays.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
      map->l_name[0] != '\0') {
    state.path = map->l_name;
  }
  state.handle = handle;
  return true;
}

void* Find(Loaded& state, const char* symbol) { return dlsym(state.handle, symbol); }

// The variable's value; empty when it is not set.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

void Close(Loaded& state) {
  if (state.handle != nullptr) dlclose(state.handle);
  state.handle = nullptr;
}

#endif

// Resolves every export into api; on a missing one names it in *missing.
bool Resolve(Loaded& state, Api& api, bool with_sim, std::string* missing) {
  bool complete = true;
// The lookup goes on after a miss, so the other members are still filled, while complete keeps
// *missing at the first absent name.
#define ORVIN_HOST_RESOLVE(name)                                      \
  api.name = reinterpret_cast<decltype(&::name)>(Find(state, #name)); \
  if (api.name == nullptr && complete) {                              \
    complete = false;                                                 \
    *missing = #name;                                                 \
  }
  ORVIN_HOST_EXPORTS(ORVIN_HOST_RESOLVE)
  if (with_sim) {
    ORVIN_HOST_SIM_EXPORTS(ORVIN_HOST_RESOLVE)
  }
#undef ORVIN_HOST_RESOLVE
  return complete;
}

// One absent control is enough for false, so a partial set does not count as simulated.
bool HasSimControls(const Api& api) {
  bool all = true;
#define ORVIN_HOST_PRESENT(name) all = all && api.name != nullptr;
  ORVIN_HOST_SIM_EXPORTS(ORVIN_HOST_PRESENT)
#undef ORVIN_HOST_PRESENT
  return all;
}

}  // namespace

std::string LibraryName(Flavour flavour) {
  std::string chosen = Environment(kLibraryVariable);
  if (!chosen.empty()) return chosen;
  return StandardName(flavour);
}

bool Load(Flavour flavour, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  std::lock_guard<std::mutex> lock(LoadMutex());
  Loaded& state = State();
  if (state.loaded) {
    if (flavour == Flavour::kSimulated && !state.simulated) {
      *error = state.path + " is loaded already and is not the simulated library";
      return false;
    }
    return true;
  }
  const std::string name = LibraryName(flavour);
  const std::string via = !Environment(kLibraryVariable).empty()
                              ? std::string(" (named by ") + kLibraryVariable + ")"
                              : std::string();
  Loaded candidate;
  if (!Open(candidate, name, error)) {
    *error += via;
    return false;
  }
  Api api;
  std::string missing;
  if (!Resolve(candidate, api, true, &missing)) {
    // The simulated controls are optional for the device flavour.
    const bool core_missing = !Resolve(candidate, api, false, &missing);
    if (flavour == Flavour::kSimulated || core_missing) {
      *error =
          candidate.path + via + ": the export " + missing + " is missing" +
          (flavour == Flavour::kSimulated && !core_missing ? " (not the simulated library)"
                                                           : " (not this version of the library)");
      Close(candidate);
      return false;
    }
  }
  candidate.api = api;
  candidate.simulated = HasSimControls(api);
  candidate.loaded = true;
  state = candidate;
  return true;
}

// Once this has run, Load opens no file: it returns true, or false if the simulated flavour is
// asked for and the table lacks a control.
void UseLinked(const Api& api) {
  std::lock_guard<std::mutex> lock(LoadMutex());
  Loaded& state = State();
  state.api = api;
  state.simulated = HasSimControls(api);
  state.loaded = true;
  state.path = "(linked into the program)";
}

const Api& Dll() { return State().api; }

bool IsLoaded() { return State().loaded; }

bool IsSimulated() { return State().simulated; }

std::string LoadedPath() { return State().loaded ? State().path : std::string(); }

}  // namespace orvin::host
