# SPDX-License-Identifier: MIT
# The manual pages and the shell completions, generated at build time from
# the programs' command-line definitions: orvinctl writes its own manual
# page and completions (orvinctl --generate KIND), orvin-config's and
# orvin-autoprofile's pages are made from their --help output. Nothing of them is written by hand, so none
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

# A program's manual page from its own --help (cmake/help_to_man.cmake),
# with the sections of docs/PROGRAM.txt, installed compressed in the
# install component given; built by the target given, part of what ships.
function(orvin_manpage_from_help program component target)
  set(page ${ORVIN_GENERATED_DIR}/${program}.1)
  set(sections ${PROJECT_SOURCE_DIR}/docs/${program}.txt)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
      -DVERSION=${PROJECT_VERSION} -DSECTION_TEXT=${sections}
      -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/help_to_man.cmake
    DEPENDS ${program} ${sections} ${PROJECT_SOURCE_DIR}/cmake/help_to_man.cmake VERBATIM)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9n -c ${page} > ${page}.gz
    DEPENDS ${page} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${page} ${page}.gz)
  add_dependencies(orvin_shipped ${target})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

if(NOT CMAKE_CROSSCOMPILING)
  # orvin-config's page (Qt's command-line parser) and orvin-autoprofile's.
  if(TARGET orvin-config)
    orvin_manpage_from_help(orvin-config app orvin_app_manpage)
  endif()
  if(TARGET orvin-autoprofile AND NOT WIN32)
    orvin_manpage_from_help(orvin-autoprofile autoprofile orvin_autoprofile_manpage)
  endif()
endif()
