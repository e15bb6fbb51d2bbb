# SPDX-License-Identifier: MIT
# Shared part of the two MinGW-w64 toolchain files; ORVIN_MINGW_TRIPLE is
# set by the including file.
set(CMAKE_C_COMPILER ${ORVIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Header-only libraries come from the build machine (cross-packages/);
# GoogleTest is built from its sources by tests/CMakeLists.txt.
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/cross-packages/nlohmann_json CACHE PATH "")
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/cross-packages/CLI11 CACHE PATH "")

# The runtime (libgcc, libstdc++, winpthread) is linked statically into
# every binary, so the DLL and the programs import only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# Test programs run under wine (through wine-run.sh); ctest and test
# discovery use this.
find_program(ORVIN_WINE wine)
if(ORVIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
