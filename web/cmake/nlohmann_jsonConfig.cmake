# SPDX-License-Identifier: MIT
# The web build's nlohmann_json: the target is made by web/CMakeLists.txt.
set(nlohmann_json_FOUND TRUE)
