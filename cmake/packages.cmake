# SPDX-License-Identifier: MIT
# The Debian packages, built by CPack from the install rules' components
# (cmake/install.cmake lists them): `cpack --config build/CPackConfig.cmake`.
# .ci/package.sh builds them from a build directory configured with the
# flags of dpkg-buildflags (the Debian hardening: fortify, stack
# protector, relro, bindnow).
if(WIN32)
  return()
endif()

set(ORVIN_DEB_VERSION "${PROJECT_VERSION}-1")
set(ORVIN_DEB_runtime liborvin-dll${ORVIN_SOVERSION})
set(ORVIN_DEB_sim liborvin-dll-sim${ORVIN_SOVERSION})
set(ORVIN_DEB_dev liborvin-dll-dev)
set(ORVIN_DEB_tool orvinctl)
set(ORVIN_DEB_app orvin-config)
set(ORVIN_DEB_python python3-orvin)
set(ORVIN_DEB_autoprofile orvin-autoprofile)
set(ORVIN_DEB_COMPONENTS runtime sim dev tool python)
if(ORVIN_BUILD_APP)
  list(APPEND ORVIN_DEB_COMPONENTS app)
endif()
if(NOT ORVIN_BUILD_TOOLS)
  list(REMOVE_ITEM ORVIN_DEB_COMPONENTS tool)
endif()
if(TARGET orvin-autoprofile)
  list(APPEND ORVIN_DEB_COMPONENTS autoprofile)
endif()

# Every package carries the copyright file and a compressed changelog in
# its documentation folder; the changelog is compressed without a time
# stamp so the packages build reproducibly.
set(ORVIN_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${ORVIN_CHANGELOG_GZ}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${ORVIN_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(orvin_changelog ALL DEPENDS ${ORVIN_CHANGELOG_GZ})
add_dependencies(orvin_shipped orvin_changelog)
foreach(component IN LISTS ORVIN_DEB_COMPONENTS)
  set(package ${ORVIN_DEB_${component}})
  install(FILES packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  install(FILES ${ORVIN_CHANGELOG_GZ} RENAME changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# The control files of the two library packages. The shlibs files are
# written here, not by CPack: CPack's own would come with maintainer
# scripts that run ldconfig, which the trigger already does (the same holds
# for their Depends, below). The
# production library also has a symbols file (packaging/), which
# dpkg-shlibdeps prefers; .ci/package.sh checks it with dpkg-gensymbols.
set(ORVIN_DEB_CONTROL_DIR ${CMAKE_CURRENT_BINARY_DIR}/deb-control)
foreach(component runtime sim)
  set(package ${ORVIN_DEB_${component}})
  set(dir ${ORVIN_DEB_CONTROL_DIR}/${package})
  string(TOUPPER ${component} upper)
  if(component STREQUAL "runtime")
    set(library orvin_dll)
  else()
    set(library orvin_dll_sim)
  endif()
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/shlibs "lib${library} ${ORVIN_SOVERSION} ${package} (>= ${PROJECT_VERSION})\n")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/triggers ${dir}/triggers COPYONLY)
  set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA ${dir}/shlibs ${dir}/triggers)
endforeach()
set(ORVIN_DEB_SYMBOLS ${PROJECT_SOURCE_DIR}/packaging/${ORVIN_DEB_runtime}.symbols)
configure_file(${ORVIN_DEB_SYMBOLS} ${ORVIN_DEB_CONTROL_DIR}/${ORVIN_DEB_runtime}/symbols COPYONLY)
list(APPEND CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${ORVIN_DEB_CONTROL_DIR}/${ORVIN_DEB_runtime}/symbols)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvin)
set(CPACK_PACKAGE_VENDOR "The orvin developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "orvin developers <orvin-dev@orvin.example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${ORVIN_DEB_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvin.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What each package loads at run time and dpkg-shlibdeps cannot see: the
# library hidapi (loaded by liborvin_dll), the library for the tools and
# the module, the simulated library for their --simulate.
set(ORVIN_DEB_NEEDS_LIBRARY "${ORVIN_DEB_runtime} (>= ${PROJECT_VERSION})")
set(ORVIN_DEB_NEEDS_SIM "${ORVIN_DEB_sim} (>= ${PROJECT_VERSION})")

# The library packages' Depends come from dpkg-shlibdeps when cpack runs
# (cmake/cpack_library_depends.cmake.in), not from CPack's own run of it:
# that one adds maintainer scripts calling ldconfig, which the trigger
# already does.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_SIM_PACKAGE_SHLIBDEPS OFF)
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_library_depends.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/cpack_library_depends.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/CPackLibraryDepends.cmake
  INPUT ${CMAKE_CURRENT_BINARY_DIR}/cpack_library_depends.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackLibraryDepends.cmake)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ORVIN_DEB_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "configuration library of the orvin USB gaming mouse
The orvin_dll library changes the settings and profiles of the orvin
mouse, assigns its buttons, updates its firmware and reports when the
mouse arrives, leaves or sends an event. This package holds the shared
library and the udev rule that gives the user at the seat access to the
mouse.")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME ${ORVIN_DEB_sim})
set(CPACK_DEBIAN_SIM_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_SIM_DESCRIPTION
  "orvin mouse configuration library over a simulated mouse
liborvin_dll_sim has the interface of the orvin_dll library over a
simulated orvin mouse, with a few controls of its own (plugging and
unplugging the mouse, events). orvinctl --simulate and
orvin-config --simulate load it, and host developers can use it with no
mouse attached.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${ORVIN_DEB_dev})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "${ORVIN_DEB_runtime} (= ${ORVIN_DEB_VERSION}), ${ORVIN_DEB_sim} (= ${ORVIN_DEB_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "configuration library of the orvin mouse - development files
The headers, pkg-config files and CMake package for building hosts of
the orvin_dll library and of liborvin_dll_sim, the same interface over a
simulated mouse.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${ORVIN_DEB_tool})
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${ORVIN_DEB_NEEDS_LIBRARY}")
set(CPACK_DEBIAN_TOOL_PACKAGE_RECOMMENDS "${ORVIN_DEB_NEEDS_SIM}")
set(CPACK_COMPONENT_TOOL_DESCRIPTION
  "command-line tool for the orvin USB gaming mouse
orvinctl shows and changes the orvin mouse's settings, profiles and
buttons, updates its firmware, watches its events and diagnoses why the
mouse cannot be reached (orvinctl doctor). With --simulate it runs
against a simulated mouse (package ${ORVIN_DEB_sim}).")

set(CPACK_DEBIAN_APP_PACKAGE_NAME ${ORVIN_DEB_app})
set(CPACK_DEBIAN_APP_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "${ORVIN_DEB_NEEDS_LIBRARY}")
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "${ORVIN_DEB_NEEDS_SIM}")
set(CPACK_COMPONENT_APP_DESCRIPTION
  "desktop application for the orvin USB gaming mouse
orvin-config sets the orvin mouse's DPI stages, report rate, lighting,
buttons and macros, manages its on-board profiles and updates its
firmware, from one window. With --simulate it runs against a simulated
mouse (package ${ORVIN_DEB_sim}).")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${ORVIN_DEB_python})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any, ${ORVIN_DEB_NEEDS_LIBRARY}")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "${ORVIN_DEB_NEEDS_SIM}")
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
  "Python module for the orvin USB gaming mouse
The orvin module calls the orvin_dll library from Python: settings,
profiles, buttons, firmware updates and events of the orvin mouse, with
every argument checked before the library is called.")

if(TARGET orvin-autoprofile)
  include(${PROJECT_SOURCE_DIR}/autoprofile/package.cmake)
endif()

include(CPack)
