# SPDX-License-Identifier: MIT
# The manual pages and the shell completions, generated at build time from
# the programs' command-line definitions: orvinctl writes its own manual
# page and completions (orvinctl --generate KIND), orvin-config's page is
# made from its --help output. Nothing of them is written by hand, so none
# can drift from the programs. Also the documents that orvinctl's manual
# page and help point to (the JSON Schema files: cmake/install.cmake).
set(ORVIN_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${ORVIN_GENERATED_DIR})
set(ORVIN_TOOL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvinctl)

if(TARGET orvinctl AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  set(generated)
  foreach(kind_file man:orvinctl.1 bash:orvinctl.bash zsh:_orvinctl fish:orvinctl.fish)
    string(REPLACE ":" ";" pair ${kind_file})
    list(GET pair 0 kind)
    list(GET pair 1 file)
    add_custom_command(OUTPUT ${ORVIN_GENERATED_DIR}/${file}
      COMMAND $<TARGET_FILE:orvinctl> --generate ${kind} > ${ORVIN_GENERATED_DIR}/${file}
      DEPENDS orvinctl VERBATIM)
    list(APPEND generated ${ORVIN_GENERATED_DIR}/${file})
  endforeach()
  # Manual pages are installed compressed, without a time stamp.
  add_custom_command(OUTPUT ${ORVIN_GENERATED_DIR}/orvinctl.1.gz
    COMMAND gzip -9n -c ${ORVIN_GENERATED_DIR}/orvinctl.1 > ${ORVIN_GENERATED_DIR}/orvinctl.1.gz
    DEPENDS ${ORVIN_GENERATED_DIR}/orvinctl.1 VERBATIM)
  list(APPEND generated ${ORVIN_GENERATED_DIR}/orvinctl.1.gz)
  add_custom_target(orvin_generated_docs ALL DEPENDS ${generated})
  add_dependencies(orvin_shipped orvin_generated_docs)

  install(FILES ${ORVIN_GENERATED_DIR}/orvinctl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES ${ORVIN_GENERATED_DIR}/orvinctl.bash RENAME orvinctl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT tool)
  install(FILES ${ORVIN_GENERATED_DIR}/_orvinctl
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT tool)
  install(FILES ${ORVIN_GENERATED_DIR}/orvinctl.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT tool)
endif()

if(TARGET orvinctl AND NOT WIN32)
  install(FILES docs/profile-json.md docs/backup-json.md docs/json-style.md
          DESTINATION ${ORVIN_TOOL_DOC_DIR} COMPONENT tool)
endif()

# orvin-config's page, from its own --help (Qt's command-line parser).
if(TARGET orvin-config AND NOT CMAKE_CROSSCOMPILING)
  set(page ${ORVIN_GENERATED_DIR}/orvin-config.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:orvin-config> -DNAME=orvin-config
      -DVERSION=${PROJECT_VERSION} -DSECTION_TEXT=${PROJECT_SOURCE_DIR}/docs/orvin-config.txt
      -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/help_to_man.cmake
    DEPENDS orvin-config ${PROJECT_SOURCE_DIR}/docs/orvin-config.txt
      ${PROJECT_SOURCE_DIR}/cmake/help_to_man.cmake VERBATIM)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9n -c ${page} > ${page}.gz
    DEPENDS ${page} VERBATIM)
  add_custom_target(orvin_app_manpage ALL DEPENDS ${page} ${page}.gz)
  add_dependencies(orvin_shipped orvin_app_manpage)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
endif()
