# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/../header_only.cmake)
OrvinHostHeaderOnly(CLI11::CLI11 CLI)
