// SPDX-License-Identifier: MIT
#include <dlfcn.h>
#include <link.h>

#include <cstdint>

#include "device/lifetime.h"

namespace orvin::device {
namespace {

// Whether the code at address is the program's own (the library linked
// statically): the first object the loader lists, the only one without a
// name, is the program.
bool IsInProgram(const void* address) {
  struct Search {
    uintptr_t address;
    bool in_program;
  } search{reinterpret_cast<uintptr_t>(address), false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* s = static_cast<Search*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          if (s->address >= start && s->address < start + segment.p_memsz) {
            s->in_program = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
            return 1;
          }
        }
        return 0;
      },
      &search);
  return search.in_program;
}

}  // namespace

bool KeepLibraryLoaded() {
  const void* self_address = reinterpret_cast<void*>(&KeepLibraryLoaded);
  // Linked into the program: the code stays as long as the program runs.
  if (IsInProgram(self_address)) return true;
  Dl_info info = {};
  if (dladdr(self_address, &info) == 0 || info.dli_fname == nullptr) return false;
  // Opening an object that is loaded already with RTLD_NODELETE marks it
  // never to be unmapped; the handle taken for that is given back at once.
  void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  if (self == nullptr) return false;
  dlclose(self);
  return true;
}

}  // namespace orvin::device
