# SPDX-License-Identifier: MIT
# What a Windows build adds to the DLLs and programs it ships: a version
# resource (file and product version from the project's version) in each,
# orvinctl's manifest, the .def files and import libraries for MinGW and
# for MSVC-style linkers, installed with the development files.
#
#   lib/liborvin_dll.dll.a       MinGW import library (GNU ld's)
#   lib/orvin_dll.lib            import library for MSVC link and lld-link,
#                                made from the .def by llvm-dlltool (its
#                                objects are marked SAFESEH-compatible)
#   lib/orvin_dll.def            the exported names, for any other tool
# and the same three for orvin_dll_sim.
enable_language(RC)

set(ORVIN_WIN_DIR ${CMAKE_CURRENT_LIST_DIR}/win)
string(REPLACE "." ";" orvin_version_parts "${PROJECT_VERSION}.0.0.0")
list(GET orvin_version_parts 0 ORVIN_VERSION_MAJOR)
list(GET orvin_version_parts 1 ORVIN_VERSION_MINOR)
list(GET orvin_version_parts 2 ORVIN_VERSION_PATCH)
list(GET orvin_version_parts 3 ORVIN_VERSION_TWEAK)

# Adds a VERSIONINFO resource to target (and, for a program, its manifest).
#   orvin_windows_resources(TARGET DESCRIPTION [MANIFEST file])
function(orvin_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "MANIFEST" "")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(ORVIN_RC_FILE_TYPE VFT_APP)
    set(ORVIN_RC_FILE_NAME ${target}.exe)
  else()
    set(ORVIN_RC_FILE_TYPE VFT_DLL)
    set(ORVIN_RC_FILE_NAME ${target}.dll)
  endif()
  set(ORVIN_RC_NAME ${target})
  set(ORVIN_RC_DESCRIPTION "${description}")
  set(ORVIN_RC_MANIFEST "")
  if(arg_MANIFEST)
    # 1 is the manifest the system reads when the program starts.
    set(ORVIN_RC_MANIFEST "1 24 \"${arg_MANIFEST}\"")
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc APPEND PROPERTY
      OBJECT_DEPENDS ${arg_MANIFEST})
  endif()
  configure_file(${ORVIN_WIN_DIR}/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
endfunction()

orvin_windows_resources(orvin_dll "orvin mouse configuration library")
orvin_windows_resources(orvin_dll_sim "orvin configuration library over a simulated mouse")

# The MinGW import libraries under MinGW's names.
set_target_properties(orvin_dll orvin_dll_sim PROPERTIES IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a")

find_program(ORVIN_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15 llvm-dlltool-16)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(orvin_dlltool_machine i386:x86-64)
else()
  set(orvin_dlltool_machine i386)
endif()
set(ORVIN_IMPORT_LIBRARIES "")
foreach(library orvin_dll orvin_dll_sim)
  if(library STREQUAL "orvin_dll")
    set(def ${ORVIN_DLL_DEF})
  else()
    set(def ${ORVIN_SIM_DEF})
  endif()
  set(installed_def ${CMAKE_CURRENT_BINARY_DIR}/${library}.def)
  if(NOT def STREQUAL installed_def)
    configure_file(${def} ${installed_def} COPYONLY)
  endif()
  install(FILES ${installed_def} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  if(ORVIN_LLVM_DLLTOOL)
    set(lib ${CMAKE_CURRENT_BINARY_DIR}/${library}.lib)
    add_custom_command(OUTPUT ${lib}
      COMMAND ${ORVIN_LLVM_DLLTOOL} -m ${orvin_dlltool_machine} -d ${installed_def}
        -D ${library}.dll -l ${lib}
      DEPENDS ${installed_def} VERBATIM)
    add_custom_target(${library}_msvc_lib ALL DEPENDS ${lib})
    add_dependencies(orvin_shipped ${library}_msvc_lib)
    install(FILES ${lib} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  endif()
endforeach()
if(NOT ORVIN_LLVM_DLLTOOL)
  message(WARNING "llvm-dlltool not found (Debian package llvm): no import library for "
                  "MSVC-style linkers is built")
endif()

# Documentation and licence for the Windows install (share/doc/orvin).
set(ORVIN_WIN_DOCS README.md CHANGELOG.md docs/windows.md docs/cli.md docs/library.md
  docs/api.md docs/profile-json.md docs/backup-json.md docs/troubleshooting.md)
foreach(doc IN LISTS ORVIN_WIN_DOCS)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${doc})
    install(FILES ${PROJECT_SOURCE_DIR}/${doc} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT dev)
  endif()
endforeach()
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
else()
  # Until the project carries its LICENSE file, the Debian copyright file
  # states the licence.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright RENAME LICENSE
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
endif()

# ORVIN_WIN_SHIPPED_FLAGS: compile options for what ships (the library's
# objects, the simulated library, the loader, the forms, the rules,
# orvinctl, orvin-autoprofile), given after the build type's, so one build
# tree holds optimised shipped binaries and a test suite compiled without
# optimisation that links the very objects that ship
# (.ci/windows-release.sh sets it).
set(ORVIN_WIN_SHIPPED_FLAGS "" CACHE STRING "Compile options for the shipped targets")
function(orvin_windows_shipped_flags)
  foreach(target orvin_objs orvin_dll orvin_dll_sim orvin_host orvin_forms orvin_rules orvinctl
      orvin-autoprofile)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE ${ORVIN_WIN_SHIPPED_FLAGS})
    endif()
  endforeach()
endfunction()
if(ORVIN_WIN_SHIPPED_FLAGS)
  # After every folder is read, when the targets of tools/ and forms/ exist.
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvin_windows_shipped_flags)
endif()
