# SPDX-License-Identifier: MIT
# Writes the manual page of a program from its own --help output, so the
# page lists exactly the options the program's command-line definition has.
# cmake -DPROGRAM=... -DNAME=orvin-config -DVERSION=0.50 -DSECTION_TEXT=file -DOUTPUT=... -P help_to_man.cmake
#   SECTION_TEXT: a file with the page's DESCRIPTION paragraphs (plain text,
#   blank lines between them) followed, after a line "--", by the sections
#   after OPTIONS in roff (ENVIRONMENT, FILES, SEE ALSO).
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{XDG_RUNTIME_DIR} ${CMAKE_CURRENT_BINARY_DIR})
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${result})")
endif()

function(roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(TOUPPER ${NAME} upper)
string(REPLACE "\n" ";" lines "${help}")
set(summary "")
set(options "")
set(in_options FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^Usage:")
    continue()
  elseif(line MATCHES "^Options:")
    set(in_options TRUE)
  elseif(in_options AND line MATCHES "^  +(-[^ ].*[^ ])  +([^ ].*)$")
    roff("${CMAKE_MATCH_1}" name)
    roff("${CMAKE_MATCH_2}" what)
    string(APPEND options ".TP\n.B ${name}\n${what}\n")
  elseif(NOT in_options AND NOT line STREQUAL "" AND summary STREQUAL "")
    set(summary "${line}")
  endif()
endforeach()

file(READ ${SECTION_TEXT} text)
string(FIND "${text}" "\n--\n" split)
string(SUBSTRING "${text}" 0 ${split} description)
math(EXPR after "${split} + 4")
string(SUBSTRING "${text}" ${after} -1 tail)
roff("${description}" description)
string(REGEX REPLACE "\n\n+" "\n.PP\n" description "${description}")
roff("${summary}" summary)
string(REGEX REPLACE "\\.$" "" summary "${summary}")
string(TOLOWER "${summary}" summary)

file(WRITE ${OUTPUT}
".\\\" SPDX-License-Identifier: MIT
.\\\" Generated from the output of ${NAME} --help by cmake/help_to_man.cmake.
.TH ${upper} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${summary}
.SH SYNOPSIS
.B ${NAME}
[\\fIOPTIONS\\fR]
.SH DESCRIPTION
${description}
.SH OPTIONS
${options}${tail}")
