# SPDX-License-Identifier: MIT
# Header-only libraries of the build machine for cross builds. Their own
# package files point at /usr/include, which would put the build machine's
# C library headers in front of the target's; this exposes only the
# library's own header folder, through a link in the build tree.
#   OrvinHostHeaderOnly(<imported target> <folder under /usr/include>)
function(OrvinHostHeaderOnly target folder)
  if(TARGET ${target})
    return()
  endif()
  set(root ${CMAKE_BINARY_DIR}/cross-headers/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK /usr/include/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${root})
endfunction()
