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

# The application's icon (the desktop app's drawing, app/icons) as a Windows
# .ico: 16 to 64 pixels as bitmaps, 256 as PNG, made by icotool (package
# icoutils). orvinctl.exe carries it, and the installer and uninstaller
# (.ci/windows-release.sh passes it to makensis).
find_program(ORVIN_ICOTOOL icotool)
set(ORVIN_WIN_ICON "")
if(ORVIN_ICOTOOL)
  set(ORVIN_WIN_ICON ${CMAKE_BINARY_DIR}/orvin.ico)
  set(orvin_icon_pngs "")
  foreach(size 16 24 32 48 64)
    list(APPEND orvin_icon_pngs ${PROJECT_SOURCE_DIR}/app/icons/${size}/org.orvin.Config.png)
  endforeach()
  set(orvin_icon_large ${PROJECT_SOURCE_DIR}/app/icons/256/org.orvin.Config.png)
  add_custom_command(OUTPUT ${ORVIN_WIN_ICON}
    COMMAND ${ORVIN_ICOTOOL} -c -o ${ORVIN_WIN_ICON} ${orvin_icon_pngs} -r ${orvin_icon_large}
    DEPENDS ${orvin_icon_pngs} ${orvin_icon_large} VERBATIM)
  add_custom_target(orvin_win_icon ALL DEPENDS ${ORVIN_WIN_ICON})
  add_dependencies(orvin_shipped orvin_win_icon)
else()
  message(WARNING "icotool not found (Debian package icoutils): orvinctl.exe and the "
                  "installer get no icon")
endif()

# Adds a VERSIONINFO resource to target (and, for a program, its manifest
# and, with ICON, the application's icon).
#   orvin_windows_resources(TARGET DESCRIPTION [MANIFEST file] [ICON])
function(orvin_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "ICON" "MANIFEST" "")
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
  set(ORVIN_RC_ICON "")
  if(arg_ICON AND ORVIN_WIN_ICON)
    # The first icon resource is the one Explorer shows for the file.
    set(ORVIN_RC_ICON "1 ICON \"${ORVIN_WIN_ICON}\"")
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc APPEND PROPERTY
      OBJECT_DEPENDS ${ORVIN_WIN_ICON})
    # The icon is made by a rule of the top folder, which a target of another
    # folder cannot see by the file alone: order it by the target.
    add_dependencies(${target} orvin_win_icon)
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

# Documentation for the Windows install (share/doc/orvin), as HTML pages a
# browser opens from the Start menu: index.html, then orvin on Windows and
# the reference pages (cmark-gfm, package cmark-gfm, renders them; without
# it each page holds its Markdown text). The JSON schemas go beside them.
find_program(ORVIN_CMARK cmark-gfm)
if(NOT ORVIN_CMARK)
  message(WARNING "cmark-gfm not found (Debian package cmark-gfm): the Windows documentation "
                  "is installed as plain text in HTML pages")
  set(ORVIN_CMARK "")
endif()
set(ORVIN_WIN_DOCS
  "docs/windows.md|orvin on Windows: installing, orvinctl, linking, building"
  "docs/cli.md|orvinctl: every command"
  "docs/library.md|The library: how a host uses it"
  "docs/api.md|The library's functions"
  "docs/profile-json.md|The profile and button files"
  "docs/backup-json.md|The backup file"
  "docs/json-style.md|The rules every JSON file follows"
  "docs/troubleshooting.md|Troubleshooting"
  "README.md|About orvin"
  "CHANGELOG.md|Changes")
set(orvin_doc_html_dir ${CMAKE_BINARY_DIR}/doc-html)
set(orvin_doc_pages "")
set(orvin_doc_index "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>orvin ${PROJECT_VERSION} documentation</title>\n<style>body { font-family: Segoe UI, sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; }</style>\n</head>\n<body>\n<h1>orvin ${PROJECT_VERSION}</h1>\n<p>In a command prompt: <code>orvinctl --help</code>, and <code>orvinctl COMMAND --help</code> for one command. The JSON schemas of orvinctl's files are in the folder <a href=\"schemas/\">schemas</a>; the licence is in <a href=\"LICENSE\">LICENSE</a>.</p>\n<ul>\n")
foreach(entry IN LISTS ORVIN_WIN_DOCS)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 doc)
  list(GET entry 1 title)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${doc})
    continue()
  endif()
  get_filename_component(name ${doc} NAME_WE)
  set(html ${orvin_doc_html_dir}/${name}.html)
  add_custom_command(OUTPUT ${html}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${orvin_doc_html_dir}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${doc} -DOUT=${html} "-DTITLE=${title}"
      -DCMARK=${ORVIN_CMARK} -P ${ORVIN_WIN_DIR}/doc_html.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${doc} ${ORVIN_WIN_DIR}/doc_html.cmake VERBATIM)
  list(APPEND orvin_doc_pages ${html})
  string(APPEND orvin_doc_index "<li><a href=\"${name}.html\">${title}</a></li>\n")
endforeach()
string(APPEND orvin_doc_index "</ul>\n</body>\n</html>\n")
file(GENERATE OUTPUT ${orvin_doc_html_dir}/index.html CONTENT "${orvin_doc_index}")
add_custom_target(orvin_win_docs ALL DEPENDS ${orvin_doc_pages})
add_dependencies(orvin_shipped orvin_win_docs)
install(FILES ${orvin_doc_html_dir}/index.html ${orvin_doc_pages}
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/schemas)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/schemas/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/schemas
    COMPONENT tool FILES_MATCHING PATTERN "*.json")
endif()
# The Start menu's command prompt (orvinctl on its PATH), at the top of the
# installed tree.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/windows/orvin-prompt.cmd DESTINATION .
  COMPONENT tool)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
else()
  # Until the project carries its LICENSE file, the Debian copyright file
  # states the licence.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright RENAME LICENSE
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
endif()

# orvin-web.exe: the web configurator's local server (the Start menu's
# entry starts it), a small program of its own: winsock and the shell, no
# library of ours.
if(ORVIN_BUILD_TOOLS)
  add_executable(orvin-web ${PROJECT_SOURCE_DIR}/packaging/windows/web/orvin_web.cpp)
  target_compile_definitions(orvin-web PRIVATE ORVIN_WEB_VERSION="${PROJECT_VERSION}")
  target_link_libraries(orvin-web PRIVATE ws2_32 shell32 advapi32 orvin_warnings)
  orvin_windows_resources(orvin-web "orvin web configurator server"
    MANIFEST ${ORVIN_WIN_DIR}/orvinctl.manifest ICON)
  install(TARGETS orvin-web RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  add_dependencies(orvin_shipped orvin-web)
endif()
# Every installed program is built with what ships (orvin-autoprofile's
# folder is read after this file).
function(orvin_windows_shipped_programs)
  if(TARGET orvin-autoprofile)
    add_dependencies(orvin_shipped orvin-autoprofile)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvin_windows_shipped_programs)

# ORVIN_WIN_SHIPPED_FLAGS: compile options for what ships, given after the
# build type's, so one build tree holds optimised shipped binaries and a
# test suite compiled without optimisation that links the very objects that
# ship (.ci/windows-release.sh sets it). They go to every target whose
# objects end up in a shipped binary: the binaries' own, every target they
# link and every object library they take objects from (the library's, the
# simulated mouse's, the loader, the forms), found by walking the targets
# once all are defined. The list is the global property
# ORVIN_WIN_SHIPPED_TARGETS, whose compile commands a test reads.
set(ORVIN_WIN_SHIPPED_FLAGS "" CACHE STRING "Compile options for the shipped targets")
set(ORVIN_WIN_SHIPPED_LINK_FLAGS "" CACHE STRING "Link options for the shipped binaries")
set(ORVIN_WIN_SHIPPED_TOOL_FLAGS "" CACHE STRING
  "Compile options for orvinctl and what only it links (after ORVIN_WIN_SHIPPED_FLAGS)")
set(ORVIN_WIN_SHIPPED_BINARIES orvin_dll orvin_dll_sim orvinctl orvin-autoprofile orvin-web)

# The targets with objects in the shipped binaries, into out.
function(orvin_windows_shipped_targets out)
  set(found "")
  set(queue ${ORVIN_WIN_SHIPPED_BINARIES})
  while(queue)
    list(POP_FRONT queue target)
    if(NOT TARGET ${target} OR target IN_LIST found)
      continue()
    endif()
    get_target_property(imported ${target} IMPORTED)
    get_target_property(type ${target} TYPE)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    list(APPEND found ${target})
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(libraries)
      foreach(library IN LISTS libraries)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
        list(APPEND queue ${library})
      endforeach()
    endif()
    get_target_property(sources ${target} SOURCES)
    string(REGEX MATCHALL "\\$<TARGET_OBJECTS:[A-Za-z0-9_]+>" objects "${sources}")
    foreach(object IN LISTS objects)
      string(REGEX REPLACE "^\\$<TARGET_OBJECTS:(.*)>$" "\\1" object "${object}")
      list(APPEND queue ${object})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(orvin_windows_shipped_flags)
  orvin_windows_shipped_targets(targets)
  set_property(GLOBAL PROPERTY ORVIN_WIN_SHIPPED_TARGETS ${targets})
  foreach(target IN LISTS targets)
    target_compile_options(${target} PRIVATE ${ORVIN_WIN_SHIPPED_FLAGS})
  endforeach()
  # orvinctl and what it links: the loader, the forms with their safe file
  # write (whose one object the simulated library takes as well) and the
  # rules of orvin-autoprofile.
  foreach(target orvin_host orvin_forms orvin_safe_file orvin_rules orvinctl)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE ${ORVIN_WIN_SHIPPED_TOOL_FLAGS})
    endif()
  endforeach()
  if(TARGET orvinctl)
    # CLI11's file checks by stat() instead of std::filesystem, whose code
    # would otherwise be linked into orvinctl.exe for them alone.
    target_compile_definitions(orvinctl PRIVATE CLI11_HAS_FILESYSTEM=0)
  endif()
  foreach(target IN LISTS ORVIN_WIN_SHIPPED_BINARIES)
    if(TARGET ${target})
      target_link_options(${target} PRIVATE ${ORVIN_WIN_SHIPPED_LINK_FLAGS})
    endif()
  endforeach()
endfunction()
if(ORVIN_WIN_SHIPPED_FLAGS)
  # After every folder is read, when the targets of tools/ and forms/ exist.
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvin_windows_shipped_flags)
  if(ORVIN_BUILD_TESTS)
    # Every object of every shipped target compiled with the shipped flags,
    # as the compile commands of the build show.
    add_test(NAME windows_shipped_flags
      COMMAND ${CMAKE_COMMAND} -DCOMMANDS=${CMAKE_BINARY_DIR}/compile_commands.json
        "-DFLAGS=${ORVIN_WIN_SHIPPED_FLAGS}" -DTARGETS_FILE=${CMAKE_BINARY_DIR}/shipped-targets.txt
        -P ${PROJECT_SOURCE_DIR}/tests/win/shipped_flags.cmake)
  endif()
  # shipped-targets.txt: read by that test and by .ci/windows.sh (the size
  # of each shipped object).
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvin_windows_write_shipped_targets)
endif()
# The shipped targets that compile C or C++ sources of their own (a DLL
# made only of other targets' objects compiles none but its resources).
function(orvin_windows_write_shipped_targets)
  get_property(targets GLOBAL PROPERTY ORVIN_WIN_SHIPPED_TARGETS)
  set(compiling "")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    if(sources MATCHES "\\.(c|cc|cpp|cxx)(;|$)")
      list(APPEND compiling ${target})
    endif()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/shipped-targets.txt "${compiling}\n")
endfunction()
