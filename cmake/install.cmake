# What `cmake --install` puts into the prefix, the simulated library for
# host developers, and the Debian packages that CPack builds from the same
# install rules (`cpack --config build/CPackConfig.cmake`).
#
# Components, one per package:
#   runtime  the shared library and the udev rule
#   dev      the header, the link-time name, orvin_dll.pc, the CMake
#            package, and the simulated library with its control header
#   tool     orvinctl, its manual page and shell completion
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

if(NOT WIN32)
  # The simulated library: every export of orvin_dll over the simulated
  # mouse, plus the Sim_ control functions. Its own name and soname, so it
  # is never mistaken for the production library.
  set(ORVIN_SIM_MAP ${CMAKE_CURRENT_BINARY_DIR}/exports_sim.map)
  file(READ ${PROJECT_SOURCE_DIR}/core/exports.map exports_map)
  # The Sim_ controls, one per line in sim/dll/exports.txt.
  file(STRINGS ${PROJECT_SOURCE_DIR}/sim/dll/exports.txt sim_controls)
  list(JOIN sim_controls "; " sim_controls_map)
  string(REPLACE "global:" "global:\n    ${sim_controls_map};"
         exports_map "${exports_map}")
  file(WRITE ${ORVIN_SIM_MAP}.in "${exports_map}")
  configure_file(${ORVIN_SIM_MAP}.in ${ORVIN_SIM_MAP} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/core/exports.map
    ${PROJECT_SOURCE_DIR}/sim/dll/exports.txt)

  add_library(orvin_dll_sim SHARED $<TARGET_OBJECTS:orvin_objs> ${ORVIN_SIM_SOURCES}
    ${PROJECT_SOURCE_DIR}/sim/dll/sim_library.cpp)
  target_include_directories(orvin_dll_sim
    PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include ${HIDAPI_HEADERS_INCLUDE_DIRS}
    INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_definitions(orvin_dll_sim PRIVATE ORVIN_BUILDING_LIBRARY)
  target_link_libraries(orvin_dll_sim PRIVATE ${ORVIN_SYSTEM_LIBS})
  target_link_options(orvin_dll_sim PRIVATE -Wl,--no-undefined -Wl,--version-script=${ORVIN_SIM_MAP})
  set_target_properties(orvin_dll_sim PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${ORVIN_SOVERSION}
    PUBLIC_HEADER include/orvin_sim.h
    LINK_DEPENDS ${ORVIN_SIM_MAP})
endif()

install(TARGETS orvin_dll EXPORT orvin_dllTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
if(TARGET orvin_dll_sim)
  # The simulated library is for developers: it goes with the header.
  install(TARGETS orvin_dll_sim EXPORT orvin_dllTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev NAMELINK_COMPONENT dev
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

# pkg-config: the prefix is found from the .pc file's own place, so the
# same file serves /usr, /usr/local and a temporary prefix.
file(RELATIVE_PATH ORVIN_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ORVIN_PC_TO_PREFIX "${ORVIN_PC_TO_PREFIX}")
foreach(pc orvin_dll orvin_dll_sim)
  if(pc STREQUAL "orvin_dll" OR TARGET orvin_dll_sim)
    set(ORVIN_PC_NAME ${pc})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/orvin_dll.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
  endif()
endforeach()

if(NOT WIN32)
  # The device-access rule; udev reads rules from lib/udev/rules.d.
  set(ORVIN_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the udev rule is installed (relative to the prefix, or absolute)")
  install(FILES udev/70-orvin.rules DESTINATION ${ORVIN_UDEV_RULES_DIR} COMPONENT runtime)
endif()

if(ORVIN_BUILD_TOOLS AND NOT WIN32)
  # Manual pages are installed compressed, without a time stamp.
  set(ORVIN_MANPAGE_GZ ${CMAKE_CURRENT_BINARY_DIR}/orvinctl.1.gz)
  add_custom_command(OUTPUT ${ORVIN_MANPAGE_GZ}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/orvinctl.1 > ${ORVIN_MANPAGE_GZ}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/orvinctl.1 VERBATIM)
  add_custom_target(orvin_manpage ALL DEPENDS ${ORVIN_MANPAGE_GZ})
  install(FILES ${ORVIN_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES completion/orvinctl.bash RENAME orvinctl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT tool)
  install(FILES completion/_orvinctl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT tool)
endif()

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
if(TARGET orvin_manpage)
  add_dependencies(orvin_shipped orvin_manpage)
endif()
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# ---- Debian packages ----------------------------------------------------
if(NOT WIN32)
  set(ORVIN_DEB_RUNTIME liborvin-dll${ORVIN_SOVERSION})
  set(ORVIN_DEB_DEV liborvin-dll-dev)
  set(ORVIN_DEB_TOOL orvinctl)

  # Every package carries the copyright file and a compressed changelog in
  # its documentation folder; the changelog is compressed without a time
  # stamp so the packages build reproducibly.
  set(ORVIN_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${ORVIN_CHANGELOG_GZ}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${ORVIN_CHANGELOG_GZ}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
  add_custom_target(orvin_changelog ALL DEPENDS ${ORVIN_CHANGELOG_GZ})
  add_dependencies(orvin_shipped orvin_changelog)
  foreach(component runtime dev tool)
    string(TOUPPER ${component} upper)
    set(package ${ORVIN_DEB_${upper}})
    install(FILES packaging/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    install(FILES ${ORVIN_CHANGELOG_GZ} RENAME changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endforeach()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME orvin)
  set(CPACK_PACKAGE_VENDOR "orvin developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "orvin developers <orvin-dev@orvin.example.org>")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime dev tool)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
  set(ORVIN_DEB_VERSION "${PROJECT_VERSION}-1")
  # The library packages refresh the linker cache through dpkg's trigger.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
  set(CPACK_DEBIAN_DEV_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)

  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ORVIN_DEB_RUNTIME})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  # hidapi is loaded at run time, so dpkg-shlibdeps cannot see it.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libhidapi-hidraw0")
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "configuration library of the orvin USB gaming mouse
The orvin_dll library changes the settings and profiles of the orvin
mouse, assigns its buttons, updates its firmware and reports when the
mouse arrives, leaves or sends an event. This package holds the shared
library and the udev rule that gives the user at the seat access to the
mouse.")

  set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${ORVIN_DEB_DEV})
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${ORVIN_DEB_RUNTIME} (= ${ORVIN_DEB_VERSION})")
  set(CPACK_COMPONENT_DEV_DESCRIPTION
    "configuration library of the orvin mouse - development files
The header, pkg-config file and CMake package for building hosts of the
orvin_dll library, and liborvin_dll_sim, the same interface over a
simulated mouse, for developing a host with no mouse attached.")

  set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${ORVIN_DEB_TOOL})
  set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
  # orvinctl carries its own copy of the library; it needs the runtime
  # package for the udev rule and hidapi.
  set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${ORVIN_DEB_RUNTIME} (= ${ORVIN_DEB_VERSION})")
  set(CPACK_COMPONENT_TOOL_DESCRIPTION
    "command-line tool for the orvin USB gaming mouse
orvinctl shows and changes the orvin mouse's settings, profiles and
buttons, updates its firmware, watches its events and diagnoses why the
mouse cannot be reached (orvinctl doctor). It can also run against a
built-in simulated mouse.")
  include(CPack)
endif()
