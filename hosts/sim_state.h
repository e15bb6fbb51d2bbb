// SPDX-License-Identifier: MIT
// Where a host's --simulate keeps the simulated mouse's state, so that a
// setting made in one run is there in the next, as with a real mouse.
//
// The file, in order of choice: the host's --simulate-state FILE; else the
// file $ORVIN_SIM_STATE names (the simulated library follows it by itself;
// set but empty, no file: a fresh mouse every run); else the default under
// the user's state folder:
//   $XDG_STATE_HOME/orvin/sim-mouse.state (XDG_STATE_HOME absolute), else
//   ~/.local/state/orvin/sim-mouse.state; on Windows
//   %LOCALAPPDATA%\orvin\sim-mouse.state.
// Header only: the hosts include it next to library.h.
#ifndef ORVIN_HOSTS_SIM_STATE_H
#define ORVIN_HOSTS_SIM_STATE_H

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/library.h"

namespace orvin::host {

inline constexpr const char* kSimStateVariable = "ORVIN_SIM_STATE";
inline constexpr const char* kSimStateFileName = "sim-mouse.state";

namespace sim_state_detail {
inline std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}
inline bool Absolute(const std::string& path) {
#ifdef _WIN32
  return path.size() > 2 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'));
#else
  return !path.empty() && path[0] == '/';
#endif
}
// Copies out a text the library hands over as (buffer, size) -> length.
template <typename Function>
std::string Text(Function function) {
  const uint32_t size = function(nullptr, 0);
  if (size == 0) return std::string();
  std::vector<char> buffer(size + 1u);
  function(buffer.data(), size + 1u);
  return std::string(buffer.data());
}
}  // namespace sim_state_detail

// The default state file, or "" when the user has no state folder.
inline std::string DefaultSimStatePath() {
  using sim_state_detail::Absolute;
  using sim_state_detail::Variable;
#ifdef _WIN32
  const std::string base = Variable("LOCALAPPDATA");
  if (!Absolute(base)) return std::string();
  return base + "\\orvin\\" + kSimStateFileName;
#else
  const std::string xdg = Variable("XDG_STATE_HOME");
  if (Absolute(xdg)) return xdg + "/orvin/" + kSimStateFileName;
  const std::string home = Variable("HOME");
  if (!Absolute(home)) return std::string();
  return home + "/.local/state/orvin/" + kSimStateFileName;
#endif
}

// The file the user chose: flag_path, else $ORVIN_SIM_STATE (set but
// empty: none, a fresh mouse every run), else the default.
inline std::string ChosenSimStatePath(const std::string& flag_path) {
  if (!flag_path.empty()) return flag_path;
  if (std::getenv(kSimStateVariable) != nullptr) {
    return sim_state_detail::Variable(kSimStateVariable);
  }
  return DefaultSimStatePath();
}

// Makes the loaded simulated library follow the chosen file. Returns what
// the library had to say about it ("" when all went well: the file was
// loaded, or created for a fresh mouse).
inline std::string FollowSimState(const std::string& flag_path) {
  const Api& dll = Dll();
  if (dll.Sim_use_state_file == nullptr) return std::string();
  const std::string path = ChosenSimStatePath(flag_path);
  if (path.empty()) {
    if (std::getenv(kSimStateVariable) != nullptr) return std::string();  // asked for none
    return "no state folder is known (HOME is not set): the simulated mouse starts fresh and "
           "its state is not kept";
  }
  // The library already follows $ORVIN_SIM_STATE from its first use;
  // asking again would load the file a second time for nothing.
  if (sim_state_detail::Text(dll.Sim_state_file) == path) {
    return sim_state_detail::Text(dll.Sim_last_message);
  }
  dll.Sim_use_state_file(path.c_str());
  return sim_state_detail::Text(dll.Sim_last_message);
}

}  // namespace orvin::host

#endif  // ORVIN_HOSTS_SIM_STATE_H
