// SPDX-License-Identifier: MIT
// Who else is using the mouse, for the message of a command that did not
// get its turn: "another program is using the mouse (orvin-config, pid
// 4242): gave up on the report rate after waiting 10 s".
#pragma once

#include <string>

namespace orvin::tools {

// The program that holds the mouse's lock, as "NAME, pid N", or "" when
// the system does not tell (Windows, or the holder has ended meanwhile).
std::string MouseUser();
// The whole message for a command about what that got no turn.
std::string MouseInUseMessage(const std::string& what);

}  // namespace orvin::tools
