# SPDX-License-Identifier: MIT
# Initial cache of the web build (cmake -C web/wasm.cmake with emcmake):
# every object built for threads (shared memory, atomics) and with C++
# exceptions caught (emscripten ignores them by default), only the
# library, the simulated mouse and the forms; web/build.sh uses it.
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")
set(CMAKE_C_FLAGS "-pthread" CACHE STRING "")
set(CMAKE_CXX_FLAGS "-pthread -fexceptions" CACHE STRING "")
set(ORVIN_BUILD_TESTS OFF CACHE BOOL "")
set(ORVIN_BUILD_TOOLS OFF CACHE BOOL "")
set(ORVIN_BUILD_BENCH OFF CACHE BOOL "")
set(ORVIN_BUILD_APP OFF CACHE BOOL "")
