# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/../header_only.cmake)
OrvinHostHeaderOnly(nlohmann_json::nlohmann_json nlohmann)
