# SPDX-License-Identifier: MIT
# The Debian packages, built by CPack from the install rules' components
# (cmake/install.cmake lists them): `cpack --config build/CPackConfig.cmake`.
# .ci/package.sh builds them from a build directory configured with the
# flags of dpkg-buildflags (the Debian hardening: fortify, stack
# protector, relro, bindnow).
if(WIN32)
  return()
endif()

# Who makes the packages and where the project lives: one place for the
# Maintainer and Homepage fields, the changelog's trailer and the copyright
# file's contact and source (the repository: binary packages have no
# Vcs-* fields).
set(ORVIN_MAINTAINER "orvin developers <orvin-dev@orvin.example.org>" CACHE STRING
  "The packages' maintainer, as Debian writes it: NAME <ADDRESS>")
set(ORVIN_HOMEPAGE "https://orvin.example.org/" CACHE STRING "The project's home page")
set(ORVIN_VCS_GIT "https://orvin.example.org/orvin.git" CACHE STRING
  "The project's git repository (Vcs-Git)")
set(ORVIN_VCS_BROWSER "https://orvin.example.org/orvin" CACHE STRING
  "The project's repository in a browser (Vcs-Browser)")

set(ORVIN_DEB_VERSION "${PROJECT_VERSION}-1")
set(ORVIN_DEB_runtime liborvin-dll${ORVIN_SOVERSION})
set(ORVIN_DEB_sim liborvin-dll-sim${ORVIN_SOVERSION})
set(ORVIN_DEB_dev liborvin-dll-dev)
set(ORVIN_DEB_tool orvinctl)
set(ORVIN_DEB_app orvin-config)
set(ORVIN_DEB_python python3-orvin)
set(ORVIN_DEB_COMPONENTS runtime sim dev tool python)
if(ORVIN_BUILD_APP)
  list(APPEND ORVIN_DEB_COMPONENTS app)
endif()
if(NOT ORVIN_BUILD_TOOLS)
  list(REMOVE_ITEM ORVIN_DEB_COMPONENTS tool)
endif()

# Every package carries the copyright file and a compressed changelog in
# its documentation folder; the changelog is compressed without a time
# stamp so the packages build reproducibly.
# Both name the maintainer and the project's address as set above.
file(READ ${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
string(REGEX REPLACE "\n -- [^\n]*>  " "\n -- ${ORVIN_MAINTAINER}  " changelog "${changelog}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian "${changelog}")
file(READ ${PROJECT_SOURCE_DIR}/packaging/copyright copyright)
string(REGEX REPLACE "\nUpstream-Contact: [^\n]*" "\nUpstream-Contact: ${ORVIN_MAINTAINER}"
  copyright "${copyright}")
string(REGEX REPLACE "\nSource: [^\n]*" "\nSource: ${ORVIN_VCS_BROWSER}" copyright "${copyright}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright "${copyright}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_SOURCE_DIR}/packaging/copyright)
set(ORVIN_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${ORVIN_CHANGELOG_GZ}
  COMMAND gzip -9n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian > ${ORVIN_CHANGELOG_GZ}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian VERBATIM)
add_custom_target(orvin_changelog ALL DEPENDS ${ORVIN_CHANGELOG_GZ})
add_dependencies(orvin_shipped orvin_changelog)
foreach(component IN LISTS ORVIN_DEB_COMPONENTS)
  set(package ${ORVIN_DEB_${component}})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright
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
# Each library's symbols file (packaging/), checked against its exports
# by the tests (dpkg-gensymbols).
foreach(component runtime sim)
  set(package ${ORVIN_DEB_${component}})
  string(TOUPPER ${component} upper)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${package}.symbols
    ${ORVIN_DEB_CONTROL_DIR}/${package}/symbols COPYONLY)
  list(APPEND CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA ${ORVIN_DEB_CONTROL_DIR}/${package}/symbols)
endforeach()

# python3-orvin's modules are byte-compiled when it is installed and their
# compiled files removed before it is removed, as Debian's Python policy
# asks (the scripts that its helper writes for a package).
set(dir ${ORVIN_DEB_CONTROL_DIR}/${ORVIN_DEB_python})
file(MAKE_DIRECTORY ${dir})
configure_file(${PROJECT_SOURCE_DIR}/packaging/python3-orvin.postinst ${dir}/postinst COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/python3-orvin.prerm ${dir}/prerm COPYONLY)
file(CHMOD ${dir}/postinst ${dir}/prerm PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${dir}/postinst ${dir}/prerm)

# A field CPack does not write: Multi-Arch on the library packages (each
# architecture's library installs beside the others'), added to their
# control files once CPack has built them.
set(ORVIN_DEB_MULTIARCH_SAME ${ORVIN_DEB_runtime} ${ORVIN_DEB_sim})
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_deb_fields.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/cpack_deb_fields.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/cpack_deb_fields.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvin)
set(CPACK_PACKAGE_VENDOR "The orvin developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORVIN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${ORVIN_DEB_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORVIN_HOMEPAGE}")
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

include(CPack)
