// SPDX-License-Identifier: MIT
// The suite links the static core; the JSON forms call the library through
// the host loader's table, which is pointed at that linked copy before any
// test runs.
#include "hosts/library.h"

namespace {

[[maybe_unused]] const bool g_linked = [] {
  orvin::host::Api api;
#define ORVIN_TEST_LINK(name) api.name = &::name;
  ORVIN_HOST_EXPORTS(ORVIN_TEST_LINK)
#undef ORVIN_TEST_LINK
  orvin::host::UseLinked(api);
  return true;
}();

}  // namespace
