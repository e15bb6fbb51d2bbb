# SPDX-License-Identifier: MIT
# The exported names are kept in one list per library: core/exports.txt
# for orvin_dll, and core/exports.txt plus sim/dll/exports.txt (the
# controls of orvin_sim.h) for orvin_dll_sim. From them, at configure time,
# into ${CMAKE_BINARY_DIR}/exports/:
#   orvin_dll.map, orvin_dll_sim.map   GNU ld version scripts (Linux)
#   orvin_dll.def, orvin_dll_sim.def   module-definition files (Windows)
#   orvin_dll.txt, orvin_dll_sim.txt   the whole list, for check_exports.sh
# Sets ORVIN_DLL_MAP, ORVIN_DLL_DEF, ORVIN_EXPORTS_LIST and the same with
# ORVIN_SIM_ for the simulated library.

set(ORVIN_EXPORTS_DIR ${CMAKE_BINARY_DIR}/exports)

# The names of a list file: one per line, '#' comments and blank lines
# skipped, sorted.
function(orvin_read_exports file out_var)
  file(STRINGS ${file} lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^[A-Za-z_][A-Za-z_0-9]*$")
      message(FATAL_ERROR "${file}: '${line}' is not a C identifier")
    endif()
    list(APPEND names ${line})
  endforeach()
  list(SORT names)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

# Writes a file only when its content changes, so that the libraries are
# not linked again on every configure.
function(orvin_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

# The three files of one library; `base` is its name (orvin_dll, orvin_dll_sim).
function(orvin_write_exports base)
  set(names ${ARGN})
  set(map "/* Generated from the export lists by cmake/exports.cmake. */\n{\n  global:\n")
  set(def "; Generated from the export lists by cmake/exports.cmake.\nLIBRARY ${base}.dll\nEXPORTS\n")
  set(txt "")
  foreach(name IN LISTS names)
    string(APPEND map "    ${name};\n")
    string(APPEND def "    ${name}\n")
    string(APPEND txt "${name}\n")
  endforeach()
  string(APPEND map "  local:\n    *;\n};\n")
  orvin_write_if_changed(${ORVIN_EXPORTS_DIR}/${base}.map "${map}")
  orvin_write_if_changed(${ORVIN_EXPORTS_DIR}/${base}.def "${def}")
  orvin_write_if_changed(${ORVIN_EXPORTS_DIR}/${base}.txt "${txt}")
endfunction()

orvin_read_exports(${PROJECT_SOURCE_DIR}/core/exports.txt ORVIN_EXPORTS)
orvin_read_exports(${PROJECT_SOURCE_DIR}/sim/dll/exports.txt ORVIN_SIM_ONLY_EXPORTS)
set(ORVIN_SIM_EXPORTS ${ORVIN_EXPORTS} ${ORVIN_SIM_ONLY_EXPORTS})
list(SORT ORVIN_SIM_EXPORTS)
orvin_write_exports(orvin_dll ${ORVIN_EXPORTS})
orvin_write_exports(orvin_dll_sim ${ORVIN_SIM_EXPORTS})

set(ORVIN_DLL_MAP ${ORVIN_EXPORTS_DIR}/orvin_dll.map)
set(ORVIN_DLL_DEF ${ORVIN_EXPORTS_DIR}/orvin_dll.def)
set(ORVIN_EXPORTS_LIST ${ORVIN_EXPORTS_DIR}/orvin_dll.txt)
set(ORVIN_SIM_MAP ${ORVIN_EXPORTS_DIR}/orvin_dll_sim.map)
set(ORVIN_SIM_DEF ${ORVIN_EXPORTS_DIR}/orvin_dll_sim.def)
set(ORVIN_SIM_EXPORTS_LIST ${ORVIN_EXPORTS_DIR}/orvin_dll_sim.txt)
