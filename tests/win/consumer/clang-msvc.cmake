# SPDX-License-Identifier: MIT
# clang for an MSVC target, linking with lld-link, on a machine without the
# MSVC runtime or SDK: nothing is linked by default, and CMake's compiler
# checks build static libraries only. ORVIN_MSVC_TARGET: i686-pc-windows-msvc
# (links with /safeseh) or x86_64-pc-windows-msvc.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${ORVIN_MSVC_TARGET})
set(CMAKE_LINKER lld-link)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_FLAGS_INIT "-ffreestanding -fno-builtin -fno-stack-protector")
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-fuse-ld=lld -nostdlib -Xlinker /nodefaultlib -Xlinker /subsystem:console")
if(ORVIN_MSVC_TARGET MATCHES "^i686")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Xlinker /safeseh")
endif()
