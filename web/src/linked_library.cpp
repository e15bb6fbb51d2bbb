// SPDX-License-Identifier: MIT
// The module links the library itself; the JSON forms call it through the
// host loader's table, which is pointed at that linked copy at start-up.
#include "hosts/library.h"

namespace {

[[maybe_unused]] const bool g_linked = [] {
  orvin::host::Api api;
#define ORVIN_WEB_LINK(name) api.name = &::name;
  ORVIN_HOST_EXPORTS(ORVIN_WEB_LINK)
#undef ORVIN_WEB_LINK
  orvin::host::UseLinked(api);
  return true;
}();

}  // namespace
