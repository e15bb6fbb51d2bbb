// SPDX-License-Identifier: MIT
// The built library as a Windows host loads it: by its build-tree path,
// which under wine is a Unix path reached through Z:, and its functions
// found by name.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace orvin::test {

// A path of the build tree as the Windows process reaches it.
inline std::string HostPath(const char* path) {
  std::string p = path;
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  return p;
}

// The exported function of this name, as a pointer of type Fn (null when
// the module has none).
template <typename Fn>
Fn LibraryExport(HMODULE module, const char* name) {
  // Through void*: FARPROC has no arguments of its own.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace orvin::test
