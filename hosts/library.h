// SPDX-License-Identifier: MIT
// The loader every C++ host of ours uses (orvinctl, orvin-config): it loads
// the library the way a configuration application does, by file name at run
// time, and resolves every export once into a typed table. A host includes
// the public headers for the records and constants, calls the library only
// through Dll(), and links neither the library nor its insides.
//
// Which file is loaded:
//   1. $ORVIN_DLL, when it is set and not empty: that file and nothing else
//      (a path, or a name the system loader searches for);
//   2. otherwise the flavour's standard name, found by the system's own
//      search: liborvin_dll.so.0 / liborvin_dll_sim.so.0 on Linux (the
//      build tree's programs carry a run path to the build directory, the
//      installed ones none), orvin_dll.dll / orvin_dll_sim.dll on Windows
//      (the executable's folder, then the system folders; never the working
//      folder).
// The simulated flavour needs a library that also has the controls of
// orvin_sim.h; the device flavour takes either.
#ifndef ORVIN_HOSTS_LIBRARY_H
#define ORVIN_HOSTS_LIBRARY_H

#include <string>

#include "orvin_diag.h"
#include "orvin_dll.h"
#include "orvin_sim.h"

// Every export a host calls, as X(name). Kept in step with core/exports.txt
// (a test compares them); the hidapi forwards are left out: no host of ours
// calls them. (Laid out by hand: clang-format cannot lay out a list of
// macro calls.)
// clang-format off
#define ORVIN_HOST_EXPORTS(X)                                                             \
  X(Get_dll_version) X(Open_q7_device) X(Open_q7bl_device) X(Open_q7Compliant_device)   \
  X(Close_q7_device) X(Close_q7bl_device) X(Close_device) X(Get_device_status)          \
  X(Get_fw_version) X(Get_bl_version) X(Set_polling_rate) X(Set_button_response_time)   \
  X(Set_lod) X(Set_angle_snapping) X(Set_led_on) X(Set_led_off) X(Set_dpi_settings)     \
  X(Reset_profile_default) X(Sync_profile) X(Get_current_profile_id)                    \
  X(Set_current_profile_id) X(Add_profile) X(Delete_profile) X(Copy_profile_data)       \
  X(Get_number_of_profiles_in_mouse) X(Reset_factory_default) X(Set_performance_settings) \
  X(Update_lighting_settings) X(Update_lighting_settings_dont_save) X(Write_profile_data) \
  X(Read_profile_data) X(Read_profile_data_path) X(Set_all_button_settings)             \
  X(Set_button_settings) X(Set_button_run_program) X(Set_button_run_browser)            \
  X(Firmware_update_progress) X(Update_firmware) X(Device_change_message)               \
  X(Start_device_listener) X(Capture_cb_data) X(Get_last_search_reason)                \
  X(Set_log_callback)

// The controls of the simulated library (orvin_sim.h), as X(name).
#define ORVIN_HOST_SIM_EXPORTS(X)                                                      \
  X(Sim_plug) X(Sim_unplug) X(Sim_get_mode) X(Sim_inject_event) X(Sim_virtual_time_ms) \
  X(Sim_set_pace) X(Sim_use_state_file) X(Sim_state_file) X(Sim_last_message)          \
  X(Sim_reset) X(Sim_refuse_commands) X(Sim_set_unresponsive) X(Sim_fail_transfers)    \
  X(Sim_pending_faults)
// clang-format on

namespace orvin::host {

enum class Flavour {
  kDevice,     // the library that drives a real mouse
  kSimulated,  // the simulated library (orvin_sim.h), for --simulate
};

// One member per export, named as the export and typed from its declaration.
struct Api {
#define ORVIN_HOST_MEMBER(name) decltype(&::name) name = nullptr;
  ORVIN_HOST_EXPORTS(ORVIN_HOST_MEMBER)
  ORVIN_HOST_SIM_EXPORTS(ORVIN_HOST_MEMBER)  // null unless the simulated library is loaded
#undef ORVIN_HOST_MEMBER
};

// Loads the library once per process and resolves the table. On failure
// returns false, loads nothing and sets *error to one line naming the file
// and what went wrong (not found, not loadable with the system's reason, or
// the first missing export). A second call after a success returns true
// (its flavour must match the first).
bool Load(Flavour flavour, std::string* error);

// The table of the loaded library; Load must have succeeded.
const Api& Dll();

// Whether the loaded library is the simulated one.
bool IsSimulated();

// The full path of the file that was loaded (empty before Load).
std::string LoadedPath();

// Whether Load (or UseLinked) has succeeded.
bool IsLoaded();

// The file Load would try for this flavour: $ORVIN_DLL when set, else the
// standard name.
std::string LibraryName(Flavour flavour);

// For programs that link a copy of the library instead of loading one (the
// test suites, which link the static core): Dll() returns this table from
// then on. A host never calls it.
void UseLinked(const Api& api);

// The environment variable that names the file to load.
inline constexpr const char* kLibraryVariable = "ORVIN_DLL";

}  // namespace orvin::host

#endif  // ORVIN_HOSTS_LIBRARY_H
