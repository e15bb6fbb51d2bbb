// SPDX-License-Identifier: MIT
#include "web/src/export_table.h"

#include <cstring>

#include "orvin_diag.h"

namespace orvin::web {
namespace {

// Turns rows of integers into typed calls on the library. Each table row pairs an export's name
// with a captureless lambda that reads its slots of the argument row, casts them to the parameter
// types and widens the result to int64_t. Callers get a row from Exports or FindExport and call
// its fn. The registration rows take their function pointers from this shared variable, so
// SetHostCallbacks has to run before they do; until then the pointers are null. Nothing here locks
// it: orvin_web_start fills it before the library thread exists.
HostCallbacks g_callbacks;

// The address is taken as it is: the caller keeps the memory valid, large enough and aligned for T
// while the export uses it.
template <typename T>
T* Ptr(intptr_t a) {
  return reinterpret_cast<T*>(a);
}
// Conversion is modulo 2^32, so a page argument of -1, sign-extended on its way through the job,
// arrives as 0xFFFFFFFF.
uint32_t U32(intptr_t a) { return static_cast<uint32_t>(a); }
int32_t I32(intptr_t a) { return static_cast<int32_t>(a); }

// Shared by the two launch rows, whose exports have the same signature; fn selects which one
// receives the record.
uint8_t Launch(uint8_t (*fn)(const LaunchSetting*), const intptr_t* a) {
  // Value-initialized, so a field not assigned below is zero instead of stack garbage.
  LaunchSetting launch{};
  launch.profileNumber = U32(a[0]);
  launch.buttonNumber = I32(a[1]);
  launch.target = Ptr<const uint8_t>(a[2]);
  // Keeps the low 16 bits: a length of 65537 would arrive as 1, so callers must stay within 65535.
  launch.targetLength = static_cast<uint16_t>(a[3]);
  return fn(&launch);
}

const ExportEntry kExports[] = {
    {"Get_dll_version", 1,
     [](const intptr_t* a) -> int64_t { return Get_dll_version(Ptr<uint16_t>(a[0])); }},
    {"Get_last_search_reason", 0,
     [](const intptr_t*) -> int64_t { return Get_last_search_reason(); }},
    {"Open_q7_device", 0, [](const intptr_t*) -> int64_t { return Open_q7_device(); }},
    {"Open_q7bl_device", 0, [](const intptr_t*) -> int64_t { return Open_q7bl_device(); }},
    {"Open_q7Compliant_device", 0,
     [](const intptr_t*) -> int64_t { return Open_q7Compliant_device(); }},
    {"Close_q7_device", 0, [](const intptr_t*) -> int64_t { return Close_q7_device(); }},
    {"Close_q7bl_device", 0, [](const intptr_t*) -> int64_t { return Close_q7bl_device(); }},
    {"Close_device", 0, [](const intptr_t*) -> int64_t { return Close_device(); }},
    {"Get_device_status", 1,
     [](const intptr_t* a) -> int64_t { return Get_device_status(Ptr<uint16_t>(a[0])); }},
    {"Get_fw_version", 1,
     [](const intptr_t* a) -> int64_t { return Get_fw_version(Ptr<uint16_t>(a[0])); }},
    {"Get_bl_version", 1,
     [](const intptr_t* a) -> int64_t { return Get_bl_version(Ptr<uint16_t>(a[0])); }},
    {"Set_polling_rate", 2,
     [](const intptr_t* a) -> int64_t { return Set_polling_rate(U32(a[0]), I32(a[1])); }},
    {"Set_button_response_time", 2,
     [](const intptr_t* a) -> int64_t {
       return Set_button_response_time(U32(a[0]), static_cast<uint8_t>(a[1]));
     }},
    {"Set_lod", 2, [](const intptr_t* a) -> int64_t { return Set_lod(U32(a[0]), U32(a[1])); }},
    {"Set_angle_snapping", 2,
     [](const intptr_t* a) -> int64_t { return Set_angle_snapping(U32(a[0]), U32(a[1])); }},
    {"Set_led_on", 0, [](const intptr_t*) -> int64_t { return Set_led_on(); }},
    {"Set_led_off", 0, [](const intptr_t*) -> int64_t { return Set_led_off(); }},
    {"Set_dpi_settings", 0, [](const intptr_t*) -> int64_t { return Set_dpi_settings(); }},
    {"Reset_profile_default", 1,
     [](const intptr_t* a) -> int64_t { return Reset_profile_default(U32(a[0])); }},
    {"Sync_profile", 1, [](const intptr_t* a) -> int64_t { return Sync_profile(U32(a[0])); }},
    {"Get_current_profile_id", 1,
     [](const intptr_t* a) -> int64_t { return Get_current_profile_id(Ptr<uint8_t>(a[0])); }},
    {"Set_current_profile_id", 1,
     [](const intptr_t* a) -> int64_t { return Set_current_profile_id(U32(a[0])); }},
    {"Add_profile", 1, [](const intptr_t* a) -> int64_t { return Add_profile(U32(a[0])); }},
    {"Delete_profile", 1, [](const intptr_t* a) -> int64_t { return Delete_profile(U32(a[0])); }},
    {"Copy_profile_data", 2,
     [](const intptr_t* a) -> int64_t { return Copy_profile_data(U32(a[0]), U32(a[1])); }},
    {"Get_number_of_profiles_in_mouse", 1,
     [](const intptr_t* a) -> int64_t {
       return Get_number_of_profiles_in_mouse(Ptr<uint8_t>(a[0]));
     }},
    {"Reset_factory_default", 0,
     [](const intptr_t*) -> int64_t { return Reset_factory_default(); }},
    {"Set_performance_settings", 5,
     [](const intptr_t* a) -> int64_t {
       DpiStages stages;
       std::memcpy(&stages, Ptr<const void>(a[4]), sizeof stages);
       return Set_performance_settings(U32(a[0]), I32(a[1]), U32(a[2]), U32(a[3]), stages);
     }},
    {"Update_lighting_settings", 2,
     [](const intptr_t* a) -> int64_t {
       return Update_lighting_settings(U32(a[0]), Ptr<const LightingSettings>(a[1]));
     }},
    {"Update_lighting_settings_dont_save", 2,
     [](const intptr_t* a) -> int64_t {
       LightingSettings settings;
       std::memcpy(&settings, Ptr<const void>(a[1]), sizeof settings);
       return Update_lighting_settings_dont_save(U32(a[0]), settings);
     }},
    {"Write_profile_data", 2,
     [](const intptr_t* a) -> int64_t {
       return Write_profile_data(U32(a[0]), Ptr<const ProfileData>(a[1]));
     }},
    {"Read_profile_data", 2,
     [](const intptr_t* a) -> int64_t {
       return Read_profile_data(U32(a[0]), Ptr<ProfileData>(a[1]));
     }},
    {"Read_profile_data_path", 3,
     [](const intptr_t* a) -> int64_t {
       return Read_profile_data_path(U32(a[0]), Ptr<ProfileData>(a[1]), Ptr<ProfilePathArea>(a[2]));
     }},
    {"Set_all_button_settings", 2,
     [](const intptr_t* a) -> int64_t {
       return Set_all_button_settings(U32(a[0]), Ptr<const ButtonSetting>(a[1]));
     }},
    {"Set_button_settings", 2,
     [](const intptr_t* a) -> int64_t {
       return Set_button_settings(U32(a[0]), Ptr<const ButtonSetting>(a[1]));
     }},
    {"Set_button_run_program", 4,
     [](const intptr_t* a) -> int64_t { return Launch(&Set_button_run_program, a); }},
    {"Set_button_run_browser", 4,
     [](const intptr_t* a) -> int64_t { return Launch(&Set_button_run_browser, a); }},
    {"Update_firmware", 2,
     [](const intptr_t* a) -> int64_t {
       return Update_firmware(U32(a[0]), Ptr<const uint8_t>(a[1]));
     }},
    {"Firmware_update_progress", 0,
     [](const intptr_t*) -> int64_t { return Firmware_update_progress(g_callbacks.progress); }},
    {"Device_change_message", 0,
     [](const intptr_t*) -> int64_t { return Device_change_message(g_callbacks.change); }},
    {"Start_device_listener", 0,
     [](const intptr_t*) -> int64_t { return Start_device_listener(); }},
    {"Capture_cb_data", 0,
     [](const intptr_t*) -> int64_t { return Capture_cb_data(g_callbacks.capture); }},
    {"Set_log_callback", 1,
     [](const intptr_t* a) -> int64_t { return Set_log_callback(g_callbacks.log, I32(a[0])); }},
};

}  // namespace

// The count follows from the array's size, so a new row needs no other change here.
const ExportEntry* Exports(size_t* count) {
  *count = sizeof kExports / sizeof kExports[0];
  return kExports;
}

// Exact, case-sensitive match over this table alone; the forms functions are not searched. The
// returned entry is static and stays valid.
const ExportEntry* FindExport(const char* name) {
  for (const ExportEntry& e : kExports) {
    if (std::strcmp(e.name, name) == 0) return &e;
  }
  return nullptr;
}

// Copies all three pointers, so the caller's struct may be a local, and a member left unset
// replaces the earlier one with null. Callbacks already registered with the library change only
// when their registration export runs again.
void SetHostCallbacks(const HostCallbacks& callbacks) { g_callbacks = callbacks; }

}  // namespace orvin::web
