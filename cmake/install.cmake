# SPDX-License-Identifier: MIT
# What `cmake --install` puts into the prefix, and the simulated library.
# The Debian packages are built by CPack from the same install rules
# (cmake/packages.cmake).
#
# Components, one per package (the library packages' names follow the
# sonames):
#   runtime  liborvin-dll0      the shared library and the udev rule
#   sim      liborvin-dll-sim0  the simulated library, its own soname
#   dev      liborvin-dll-dev   the headers (orvin_sim.h too), the link-time
#                               names of both libraries, the .pc files and
#                               the CMake package
#   tool     orvinctl           the tool, its manual page, completions and
#                               JSON schemas
#   app      orvin-config       the application, its desktop entry, icon,
#                               metainfo and manual page (app/CMakeLists.txt)
#   python   python3-orvin      the Python module
# The tools and the module load the library at run time (dlopen), so
# dpkg-shlibdeps cannot see it: their packages declare it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Hosts record the soname liborvin_dll.so.0; the file carries the project
# version.
set(ORVIN_SOVERSION 0)
set_target_properties(orvin_dll PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${ORVIN_SOVERSION})
target_include_directories(orvin_dll INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

set(ORVIN_PUBLIC_HEADERS include/orvin_dll.h)
if(EXISTS ${PROJECT_SOURCE_DIR}/include/orvin_diag.h)
  list(APPEND ORVIN_PUBLIC_HEADERS include/orvin_diag.h)
endif()
set_target_properties(orvin_dll PROPERTIES PUBLIC_HEADER "${ORVIN_PUBLIC_HEADERS}")

# The simulated library: every export of orvin_dll over the simulated
# mouse, plus the Sim_ control functions. Its own name and soname, so it is
# never mistaken for the production library.
add_library(orvin_dll_sim SHARED $<TARGET_OBJECTS:orvin_objs> $<TARGET_OBJECTS:orvin_sim_objs>
  ${PROJECT_SOURCE_DIR}/sim/dll/sim_library.cpp)
target_include_directories(orvin_dll_sim
  PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include ${HIDAPI_HEADERS_INCLUDE_DIRS}
  INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_definitions(orvin_dll_sim PRIVATE ORVIN_BUILDING_LIBRARY)
target_link_libraries(orvin_dll_sim PRIVATE ${ORVIN_SYSTEM_LIBS} orvin_warnings)
set_target_properties(orvin_dll_sim PROPERTIES PUBLIC_HEADER include/orvin_sim.h)
if(WIN32)
  # orvin_dll_sim.dll, with the names of its generated .def.
  target_sources(orvin_dll_sim PRIVATE ${ORVIN_SIM_DEF})
  set_target_properties(orvin_dll_sim PROPERTIES PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".lib")
  target_link_options(orvin_dll_sim PRIVATE -static)
else()
  target_link_options(orvin_dll_sim PRIVATE -Wl,--no-undefined -Wl,--version-script=${ORVIN_SIM_MAP})
  set_target_properties(orvin_dll_sim PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${ORVIN_SOVERSION}
    LINK_DEPENDS ${ORVIN_SIM_MAP})
endif()

install(TARGETS orvin_dll EXPORT orvin_dllTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
if(TARGET orvin_dll_sim)
  # A package of its own: the tools load it for --simulate; its link-time
  # name and header go with the development files.
  install(TARGETS orvin_dll_sim EXPORT orvin_dllTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sim NAMELINK_COMPONENT dev
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT sim
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
endif()

# CMake package: find_package(orvin_dll CONFIG) gives orvin_dll::orvin_dll
# (and orvin_dll::orvin_dll_sim).
set(ORVIN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orvin_dll)
install(EXPORT orvin_dllTargets NAMESPACE orvin_dll:: DESTINATION ${ORVIN_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/orvin_dllConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/orvin_dllConfig.cmake INSTALL_DESTINATION ${ORVIN_CMAKE_DIR})
# 0.x: every minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/orvin_dllConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/orvin_dllConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/orvin_dllConfigVersion.cmake
        DESTINATION ${ORVIN_CMAKE_DIR} COMPONENT dev)

# pkg-config: the .pc files name the prefix they are installed under,
# resolved when they are installed (cmake --install --prefix, or CPack's
# /usr), so that pkg-config prints plain paths (-I/usr/include).
foreach(pc orvin_dll orvin_dll_sim)
  if(pc STREQUAL "orvin_dll" OR TARGET orvin_dll_sim)
    set(ORVIN_PC_NAME ${pc})
    set(ORVIN_PC_PREFIX "@ORVIN_PC_PREFIX@")  # left for the install step to fill
    configure_file(${PROJECT_SOURCE_DIR}/cmake/orvin_dll.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc.in
                   @ONLY)
    install(CODE "
      set(ORVIN_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
      configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc.in\" \"${CMAKE_CURRENT_BINARY_DIR}/install/${pc}.pc\" @ONLY)"
      COMPONENT dev)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/install/${pc}.pc
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
  endif()
endforeach()

if(NOT WIN32)
  # The device-access rule; udev reads rules from lib/udev/rules.d.
  set(ORVIN_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the udev rule is installed (relative to the prefix, or absolute)")
  install(FILES udev/70-orvin.rules DESTINATION ${ORVIN_UDEV_RULES_DIR} COMPONENT runtime)
endif()

# Installs a manual page of docs/, compressed without a time stamp (a
# reproducible package), into `component`; the shipped build makes it.
function(orvin_install_manpage page component)
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
  string(MAKE_C_IDENTIFIER "orvin_man_${page}" target)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/${page} > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${gz})
  add_dependencies(orvin_shipped ${target})
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# Everything that is installed, and nothing else: what ./scripts/setup.sh
# builds. Installing (and CPack) does not build the rest (tests, benchmarks).
add_custom_target(orvin_shipped)
add_dependencies(orvin_shipped orvin_dll)
if(TARGET orvin_dll_sim)
  add_dependencies(orvin_shipped orvin_dll_sim)
endif()
if(ORVIN_BUILD_TOOLS)
  add_dependencies(orvin_shipped orvinctl)  # defined in tools/
endif()
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

if(ORVIN_BUILD_TOOLS AND NOT WIN32)
  # The manual page and the completions are generated from the command
  # line: cmake/generated_docs.cmake.
  # The JSON Schema files of orvinctl's --json output and files, where the
  # tree has them.
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/schemas)
    install(DIRECTORY schemas/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orvinctl/schemas
            COMPONENT tool FILES_MATCHING PATTERN "*.json")
  endif()
endif()

if(NOT WIN32)
  # The Python module, where Debian's python3 finds modules of packages.
  set(ORVIN_PYTHON_INSTALL_DIR "lib/python3/dist-packages" CACHE STRING
    "Where the Python module is installed (relative to the prefix, or absolute)")
  install(DIRECTORY python/orvin DESTINATION ${ORVIN_PYTHON_INSTALL_DIR} COMPONENT python
          FILES_MATCHING PATTERN "*.py" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)
endif()
