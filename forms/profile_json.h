// SPDX-License-Identifier: MIT
// The JSON form of a whole profile and of one button (documented in
// docs/profile-json.md), and the export and import of a profile through the
// library's exports.
//
// Reading a document checks every field before anything is sent: a wrong
// field ends the read with a JsonFieldError that names it
// ("buttons[3].events[0].key: unknown key name \"Foo\"").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "forms/field_error.h"
#include "forms/file_io.h"
#include "orvin_dll.h"

namespace orvin::forms {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<uint8_t>;

// Launch targets are kept for buttons 1 to 6, the buttons that the launch
// commands serve and whose blocks the path read returns.
constexpr int kLaunchButtons = 6;

// A profile as the JSON form describes it.
struct ProfileDocument {
  std::unique_ptr<ProfileData> data;  // buttons numbered 1 to 18 in order
  // The stored target of each launch button among buttons 1 to 6.
  std::array<std::optional<Bytes>, kLaunchButtons> targets;
};

// Key names: "A", "F5", "Enter", "LeftCtrl", ...; a code without a name is
// written as "0x7C". KeyFromName accepts the names in any case, "0x.."
// hex and plain decimal numbers.
std::string KeyName(uint16_t virtualKey);
std::optional<uint16_t> KeyFromName(const std::string& name);

// Every name the button form knows, for completions and help: the
// actions, then the functions of every action, then the key names.
std::vector<std::string> ActionNames();
std::vector<std::string> FunctionNames();
std::vector<std::string> KeyNames();

// The document of a profile as read with Read_profile_data_path.
Json ProfileToJson(const ProfileData& data, const ProfilePathArea& paths);
// Checks and converts a document; throws JsonFieldError. A top-level
// "formatVersion" other than 1 is refused (file_io.h).
ProfileDocument ProfileFromJson(const Json& doc);
// The document that reading the profile back should give once doc is
// written: the form of ProfileToJson, with the events of every macro.
Json CanonicalProfileJson(const ProfileDocument& doc);

// One button's assignment. slot: the block read for a launch button (null
// when none was read). field names the object in error messages.
Json ButtonToJson(const ButtonSetting& button, const uint8_t* slot);
ButtonSetting ButtonFromJson(const Json& object, uint32_t buttonNumber, const std::string& field,
                             std::optional<Bytes>* target);

// The events of a macro button as the "events" list of its object.
Json MacroEventsToJson(const ButtonSetting& button);

// Why a macro of no events is never stored (ButtonFromJson refuses one):
// a button that does nothing is lost to its owner without a word.
inline constexpr const char* kEmptyMacroReason =
    "holds no event: a macro of 0 events does nothing, and the button would be lost without a "
    "word; give the macro at least one event";
// True for a button that does the left click (mouse function left).
bool IsLeftClick(const ButtonSetting& button);
// True when storing next over its button (next.buttonNumber) of the
// profile now takes away the profile's last left click: that button is a
// left click, no other is, and next is not. A host asks the user first,
// in words that name the consequence (LastLeftClickWarning; orvinctl's
// --force).
bool TakesTheLastLeftClick(const ProfileData& now, const ButtonSetting& next);
// "button 1 is the only left click of the profile: after this the mouse
// has no left click (no primary button to click with)"
std::string LastLeftClickWarning(uint32_t button);

// Reads a JSON file of at most 1 MiB ("-": standard input); a file that
// cannot be read or parsed throws FileError (file_io.h).
Json ReadJsonFile(const std::string& path);

// Reads profile 1..3 from the mouse into a document; returns the library's
// result (1, 2 or 20) and fills doc only on 1.
uint8_t ExportProfile(uint32_t profile, Json& doc);
// Writes a checked document into profile 1..3: the whole profile, then the
// buttons 10 to 18 that are not left clicks one by one, then the launch
// targets. Returns the first result that is not 1, else 1.
uint8_t ImportProfile(uint32_t profile, const ProfileDocument& doc);

}  // namespace orvin::forms
