# SPDX-License-Identifier: MIT
# The API reference: Doxygen's HTML over the public headers
# (scripts/apidoc.sh, warnings as errors), built with what is shipped and
# installed with the development files under
# share/doc/liborvin-dll-dev/html.
find_program(ORVIN_DOXYGEN doxygen)
if(ORVIN_DOXYGEN AND NOT WIN32)
  set(orvin_docs_default ON)
else()
  set(orvin_docs_default OFF)
endif()
option(ORVIN_BUILD_DOCS "Build and install the API reference (needs Doxygen)" ${orvin_docs_default})

if(ORVIN_BUILD_DOCS)
  set(ORVIN_APIDOC_DIR ${CMAKE_CURRENT_BINARY_DIR}/apidoc)
  add_custom_command(OUTPUT ${ORVIN_APIDOC_DIR}/html/index.html
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/apidoc.sh ${ORVIN_APIDOC_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/include/orvin_dll.h ${PROJECT_SOURCE_DIR}/include/orvin_diag.h
            ${PROJECT_SOURCE_DIR}/include/orvin_sim.h ${PROJECT_SOURCE_DIR}/docs/Doxyfile
            ${PROJECT_SOURCE_DIR}/docs/api.md ${PROJECT_SOURCE_DIR}/scripts/apidoc.sh
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "API reference (Doxygen)" VERBATIM)
  add_custom_target(orvin_apidoc ALL DEPENDS ${ORVIN_APIDOC_DIR}/html/index.html)
  add_dependencies(orvin_shipped orvin_apidoc)
  install(DIRECTORY ${ORVIN_APIDOC_DIR}/html/
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/liborvin-dll-dev/html COMPONENT dev)
  # Registered with doc-base, as Debian asks of HTML documentation.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/liborvin-dll-dev.doc-base
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc-base RENAME liborvin-dll-dev COMPONENT dev)
endif()
