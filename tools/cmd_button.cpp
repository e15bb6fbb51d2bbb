// SPDX-License-Identifier: MIT
// orvinctl button set | launch
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "forms/profile_json.h"
#include "forms/records.h"
#include "forms/values.h"
#include "hosts/library.h"
#include "tools/cli.h"
#include "tools/command_checks.h"
#include "tools/docgen.h"

namespace orvin::tools {
using namespace forms;  // the JSON forms shared with other hosts
namespace {

struct SetArgs {
  int64_t profile = 0;
  int64_t button = 0;
  std::string action;
  std::vector<std::string> values;
  bool force = false;
};

struct LaunchArgs {
  int64_t profile = 0;
  int64_t button = 0;
  std::string kind;
  std::string target;
  bool hex = false;
  bool force = false;
};

// Nothing leaves the mouse without a left click unless the user says so
// (--force): the profile is read, and a button that is its last left
// click keeps it.
void KeepTheLastLeftClick(int64_t profile, const ButtonSetting& next, bool force) {
  if (force) return;
  ProfileData now{};
  CheckResult(orvin::host::Dll().Read_profile_data(static_cast<uint32_t>(profile), &now),
              "reading the profile");
  if (TakesTheLastLeftClick(now, next)) {
    throw CommandFailed{kExitUsage, "profile " + std::to_string(profile) + ": " +
                                        LastLeftClickWarning(next.buttonNumber) +
                                        "; nothing was written. Give --force to leave the "
                                        "mouse without a left click all the same"};
  }
}

// A name or a number, as the JSON form takes it: digits are a decimal
// number (leading zeros included), anything else the text (a name).
Json Value(const std::string& text) {
  // So 007 becomes the JSON number 7, while a key's name stays a string for ButtonFromJson to look
  // up.
  if (auto number = forms::TryParseNumber(text)) return *number;
  return text;
}

// A value that can only be a number (PARAM, VALUE, DPI), read as every
// numeric argument is.
Json Number(const char* name, const std::string& text) {
  try {
    return forms::ParseNumber(text);
  } catch (const forms::ValueError& e) {
    // The parser gives only the reason, so the argument's name is put in front of it here.
    throw CommandFailed{kExitUsage, std::string(name) + " " + e.reason()};
  }
}

// Must run before ButtonObject reads v[0]: it is what guarantees that the value is there. The
// range is inclusive at both ends.
void NeedValues(const SetArgs& a, size_t min, size_t max, const char* usage) {
  if (a.values.size() < min || a.values.size() > max) {
    throw CommandFailed{kExitUsage, "usage: button set PROFILE BUTTON " + a.action + " " + usage};
  }
}

// The button's JSON form from the command line, so the same checks and
// names apply as in a profile file.
Json ButtonObject(const SetArgs& a) {
  Json j;
  j["action"] = a.action;
  const auto& v = a.values;
  if (a.action == "key") {
    NeedValues(a, 1, 2, "KEY [PARAM]");
    j["key"] = Value(v[0]);
    // An optional value that was not given leaves its field out of the object altogether, rather
    // than setting it to 0.
    if (v.size() > 1) j["param"] = Number("PARAM", v[1]);
  } else if (a.action == "mouse") {
    NeedValues(a, 1, 2, "FUNCTION [VALUE]");
    j["function"] = Value(v[0]);
    if (v.size() > 1) j["value"] = Number("VALUE", v[1]);
  } else if (a.action == "dpi") {
    NeedValues(a, 1, 2, "FUNCTION [DPI]   (dpi set 1600)");
    j["function"] = Value(v[0]);
    if (v.size() > 1) j["dpi"] = Number("DPI", v[1]);
  } else if (a.action == "media" || a.action == "application") {
    NeedValues(a, 1, 1, "FUNCTION");
    j["function"] = Value(v[0]);
  } else if (a.action == "macro") {
    NeedValues(a, 1, 1, "FILE.json");
    const Json file = ReadJsonFile(v[0]);
    // A macro file may be a bare list of events, which becomes the events field, or an object
    // whose fields are all copied over.
    if (file.is_array()) {
      j["events"] = file;
    } else if (file.is_object()) {
      for (auto it = file.begin(); it != file.end(); ++it) j[it.key()] = *it;
      // Set again after the copy, since the file may hold an action of its own that would replace
      // the one from the command line.
      j["action"] = "macro";
    } else {
      throw CommandFailed{kExitUsage,
                          DisplayName(v[0]) + ": must hold a list of events or a macro object"};
    }
  } else {
    // Any other action must come without values. Its name is not checked here but goes on to
    // ButtonFromJson as it is.
    NeedValues(a, 0, 0, "");
  }
  return j;
}

void Set(const SetArgs& a) {
  Require("PROFILE", a.profile, forms::CheckProfile);
  Require("BUTTON", a.button, forms::CheckButton);
  ButtonSetting setting;
  const Json object = ButtonObject(a);
  try {
    setting = ButtonFromJson(object, static_cast<uint32_t>(a.button), "", nullptr);
  } catch (const JsonFieldError& e) {
    // A macro file's fields are named after the file.
    const std::string in = a.action == "macro" ? DisplayName(a.values[0]) + ": " : "";
    throw CommandFailed{kExitUsage, in + e.what()};
  }
  RequireMouse();
  KeepTheLastLeftClick(a.profile, setting, a.force);
  CheckResult(orvin::host::Dll().Set_button_settings(static_cast<uint32_t>(a.profile), &setting),
              "the assignment of button " + std::to_string(a.button));
  // The mouse keeps the macro, but reads back its events for buttons 1 to
  // 6 only: said now rather than when a backup of it is refused.
  constexpr int64_t kButtonsWithMacroEvents = 6;
  if (a.action == "macro" && a.button > kButtonsWithMacroEvents) {
    Note("the mouse keeps this macro, but reports a macro's events for buttons 1 to " +
         std::to_string(kButtonsWithMacroEvents) + " only: a backup or export of profile " +
         std::to_string(a.profile) + " holds no events for button " + std::to_string(a.button) +
         ", and restoring or importing it is refused until they are listed");
  }
  // A resolution of 0 is no resolution: the mouse stores its preset, 400,
  // and the button reads back as "dpi set 400". Kept, as a file may hold
  // it, but said.
  if (setting.actionType == ACTION_DPI && setting.actionByte == DPI_SET &&
      setting.actionValue == 0) {
    Note(
        "DPI 0 sets the mouse's preset: the button sets 400 and reads back as \"dpi set 400\" "
        "(another resolution is 1 to 65535)");
  }
  if (Options().json) {
    Json echo = ButtonToJson(setting, nullptr);
    if (a.action == "macro") echo["events"] = MacroEventsToJson(setting);
    std::printf("%s\n", ButtonRecord(a.profile, echo).dump().c_str());
  } else {
    std::printf("profile %lld button %lld set\n", static_cast<long long>(a.profile),
                static_cast<long long>(a.button));
  }
}

void Launch(const LaunchArgs& a) {
  Require("PROFILE", a.profile, forms::CheckProfile);
  RequireRange("BUTTON", a.button, 1, kLaunchButtons);
  Bytes target;
  if (a.hex) {
    Json j;
    j["function"] = "run-program";
    j["action"] = "application";
    j["targetHex"] = a.target;
    std::optional<Bytes> bytes;
    try {
      ButtonFromJson(j, static_cast<uint32_t>(a.button), "", &bytes);
    } catch (const JsonFieldError& e) {
      throw CommandFailed{kExitUsage, std::string("TARGET: ") + e.what()};
    }
    target = *bytes;
  } else {
    target.assign(a.target.begin(), a.target.end());
  }
  if (target.size() > 1024) {
    throw CommandFailed{kExitUsage, "TARGET holds " + std::to_string(target.size()) +
                                        " bytes; a button stores at most 1024"};
  }
  RequireMouse();
  {
    ButtonSetting next{};
    next.buttonNumber = static_cast<uint32_t>(a.button);
    next.actionType = ACTION_APPLICATION;
    KeepTheLastLeftClick(a.profile, next, a.force);
  }
  LaunchSetting launch{};
  launch.profileNumber = static_cast<uint32_t>(a.profile);
  launch.buttonNumber = static_cast<int32_t>(a.button);
  launch.target = target.data();
  launch.targetLength = static_cast<uint16_t>(target.size());
  const bool program = a.kind == "program";
  CheckResult(program ? orvin::host::Dll().Set_button_run_program(&launch)
                      : orvin::host::Dll().Set_button_run_browser(&launch),
              "the launch target of button " + std::to_string(a.button));
  if (!Options().json) {
    std::printf("profile %lld button %lld runs the %s\n", static_cast<long long>(a.profile),
                static_cast<long long>(a.button), program ? "program" : "browser");
  } else {
    Json button{{"button", a.button},
                {"action", "application"},
                {"function", program ? "run-program" : "run-browser"}};
    if (a.hex) {
      button["targetHex"] = a.target;
    } else {
      button["target"] = a.target;
    }
    std::printf("%s\n", ButtonRecord(a.profile, button).dump().c_str());
  }
}

// What button set offers after each ACTION: the words its own check
// accepts there, found by asking it (ButtonObject, then the form's
// ButtonFromJson), so the completion can offer no word the command
// refuses; file names after macro.
// A word is offered when the check takes it alone or followed by a number
// (dpi set 1600).
std::map<std::string, Completion> ValuesByAction() {
  const std::vector<std::string> keys = KeyNames(), functions = FunctionNames();
  const auto accepted = [](const std::string& action, const std::vector<std::string>& values) {
    SetArgs a;
    a.profile = 1;
    a.button = 1;
    a.action = action;
    a.values = values;
    try {
      ButtonFromJson(ButtonObject(a), 1, "", nullptr);
      return true;
    } catch (const JsonFieldError&) {
    } catch (const CommandFailed&) {
    }
    return false;
  };
  std::map<std::string, Completion> by_action;
  for (const std::string& action : ActionNames()) {
    Completion& offered = by_action[action];
    if (action == "macro") {
      offered.names = Completion::Names::kFiles;
      continue;
    }
    for (const std::string& word : action == "key" ? keys : functions) {
      if (accepted(action, {word}) || accepted(action, {word, "1600"}))
        offered.words.push_back(word);
    }
  }
  return by_action;
}

void InstallButton(CLI::App& app) {
  CLI::App* button = app.add_subcommand("button", "Assign actions to the mouse's buttons");
  button->require_subcommand(1);
  static SetArgs set_args;
  static LaunchArgs launch_args;

  CLI::App* set = button->add_subcommand(
      "set",
      "Assign one button: key KEY [PARAM] | mouse FUNCTION [VALUE] | media FUNCTION | "
      "application FUNCTION | dpi FUNCTION [DPI] | macro FILE.json | plain10 | plain11 | "
      "plain22 | plain23 (names: " ORVINCTL_FORMS_HELP ")");
  AddProfile(set, set_args.profile);
  std::vector<std::string> buttons;
  for (int n = 1; n <= ORVIN_BUTTON_COUNT; ++n) buttons.push_back(std::to_string(n));
  CompleteWith(AddNumber(set, "BUTTON", set_args.button, "Button 1 to 18"), buttons)->required();
  CompleteWith(
      set->add_option("ACTION", set_args.action, "key, mouse, media, application, dpi, macro, ..."),
      ActionNames())
      ->required();
  CompleteAfter(set->add_option("VALUES", set_args.values,
                                "What the action needs: a key name, a function name, a number"),
                ValuesByAction);
  set->add_flag("--force", set_args.force,
                "Store it even when it takes away the profile's last left click (the mouse is "
                "then left without a primary button)");
  set->callback([] { Set(set_args); });

  CLI::App* launch =
      button->add_subcommand("launch", "Make one of buttons 1 to 6 run a program or a browser");
  AddProfile(launch, launch_args.profile);
  CompleteWith(AddNumber(launch, "BUTTON", launch_args.button, "Button 1 to 6"),
               {"1", "2", "3", "4", "5", "6"})
      ->required();
  CompleteWith(launch->add_option("KIND", launch_args.kind, "program or browser"),
               {"program", "browser"})
      ->required()
      ->check(CLI::IsMember({"program", "browser"}));
  launch
      ->add_option("TARGET", launch_args.target,
                   "What the button stores: the text's UTF-8 bytes, or hex bytes with --hex")
      ->required();
  launch->add_flag("--hex", launch_args.hex, "TARGET is given as hex bytes");
  launch->add_flag("--force", launch_args.force,
                   "Store it even when it takes away the profile's last left click (the mouse "
                   "is then left without a primary button)");
  launch->callback([] { Launch(launch_args); });
}

const CommandRegistrar button_registrar("button", InstallButton);

}  // namespace
}  // namespace orvin::tools
