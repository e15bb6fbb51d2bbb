// SPDX-License-Identifier: MIT
// orvinctl info | set | led | profile select|add|delete|copy|sync|reset |
// factory-reset | performance | lighting save|preview
//
// Every value is checked here first, with a message that names the allowed
// range, so nothing goes to the mouse when one is wrong.
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "forms/records.h"
#include "forms/values.h"
#include "hosts/library.h"
#include "orvin_dll.h"
#include "tools/cli.h"
#include "tools/command_checks.h"
#include "tools/docgen.h"

namespace orvin::tools {
namespace {

using json = forms::Json;  // keys in the order written

// ---- output and errors --------------------------------------------------

void Report(const json& doc, const std::string& text) {
  // Each caller builds both forms beforehand and just one is printed. dump() without an indent
  // keeps the document on a single line, so a script can read the output line by line.
  if (Options().json) {
    std::printf("%s\n", doc.dump().c_str());
  } else {
    std::printf("%s\n", text.c_str());
  }
}

// The highest value picks one of two checks and is not itself used as a limit: 6 selects
// CheckSyncProfile and every other value falls back to CheckProfile. A new limit therefore needs
// its own branch here, not just another number in a table.
void RequireProfile(int64_t profile, int64_t highest = 3) {
  Require("PROFILE", profile, highest == 6 ? forms::CheckSyncProfile : forms::CheckProfile);
}

// These casts narrow without looking: U8(256) would give 0 and U8(-1) would give 255. Pass only
// values that have already been through Require.
uint32_t U32(int64_t checked) { return static_cast<uint32_t>(checked); }
uint8_t U8(int64_t checked) { return static_cast<uint8_t>(checked); }

std::string ProfileText(int64_t profile) { return "profile " + std::to_string(profile); }

// ---- info ---------------------------------------------------------------

void Info() {
  // The JSON record goes out before the throw, so a script still receives a document although the
  // command ends with kExitFailed. None of the queries below is tried in this state.
  if (InBootLoader()) {
    if (Options().json) std::printf("%s\n", forms::BootLoaderInfoRecord().dump().c_str());
    throw CommandFailed{kExitFailed, forms::BootLoaderNotice()};
  }
  uint16_t firmware = 0, boot_loader = 0;
  uint8_t active = 0, count = 0;
  CheckResult(orvin::host::Dll().Get_fw_version(&firmware), "the firmware version query");
  CheckResult(orvin::host::Dll().Get_bl_version(&boot_loader), "the boot-loader version query");
  CheckResult(orvin::host::Dll().Get_current_profile_id(&active), "the active profile query");
  // The count is written even when the mouse reports one outside 1..5.
  if (orvin::host::Dll().Get_number_of_profiles_in_mouse(&count) != RESULT_OK) {
    // A second query tells two failures apart. If the status cannot be read either, the case goes
    // to NoMouse; if it can, the mouse is there and the count itself is the trouble, so the
    // message quotes it.
    uint16_t status = 0;
    if (orvin::host::Dll().Get_device_status(&status) != RESULT_OK) NoMouse();
    throw CommandFailed{kExitFailed, "the mouse reported " + std::to_string(count) +
                                         " profiles; a valid count is 1 to 5"};
  }
  Report(forms::InfoRecord(firmware, boot_loader, active, count),
         "firmware version:    " + std::to_string(firmware) + "\nboot-loader version: " +
             std::to_string(boot_loader) + "\nactive profile:      " + std::to_string(active) +
             "\nprofiles:            " + std::to_string(count));
}

// ---- set ----------------------------------------------------------------

struct ValueArgs {
  // Both fields are 64 bits wide, although the library takes narrower types, so that a mistyped
  // value such as 300 reaches Require as 300 instead of wrapping to 44 first. One struct serves
  // all four setters, which lets them share a function pointer type.
  int64_t profile = 0;
  int64_t value = 0;
};

// The four setters follow one order: check the profile, check the value, call the library, report.
// Both checks must stay ahead of the call, because the casts in it would hide a value that does
// not fit.
void SetRate(const ValueArgs& a) {
  RequireProfile(a.profile);
  Require("the report rate", a.value, forms::CheckReportRate);
  CheckResult(orvin::host::Dll().Set_polling_rate(U32(a.profile), static_cast<int32_t>(a.value)),
              "the report rate");
  Report(forms::SettingRecord(a.profile, "reportRate", a.value),
         ProfileText(a.profile) + ": report rate set to " + std::to_string(a.value) + " Hz");
}

void SetResponseTime(const ValueArgs& a) {
  RequireProfile(a.profile);
  Require("the button response time", a.value, forms::CheckResponseTime);
  // The library takes this value as a single byte, hence U8 here where the lift-off distance and
  // angle snapping use U32.
  CheckResult(orvin::host::Dll().Set_button_response_time(U32(a.profile), U8(a.value)),
              "the button response time");
  Report(forms::SettingRecord(a.profile, "buttonResponseTime", a.value),
         ProfileText(a.profile) + ": button response time set to " + std::to_string(a.value));
}

void SetLod(const ValueArgs& a) {
  RequireProfile(a.profile);
  Require("the lift-off distance", a.value, forms::CheckLiftOffDistance);
  CheckResult(orvin::host::Dll().Set_lod(U32(a.profile), U32(a.value)), "the lift-off distance");
  Report(forms::SettingRecord(a.profile, "liftOffDistance", a.value),
         ProfileText(a.profile) + ": lift-off distance set to " + std::to_string(a.value));
}

void SetAngleSnapping(const ValueArgs& a) {
  RequireProfile(a.profile);
  Require("angle snapping", a.value, forms::CheckAngleSnapping);
  CheckResult(orvin::host::Dll().Set_angle_snapping(U32(a.profile), U32(a.value)),
              "the angle snapping");
  // The record carries the number as given, while the text turns it into on or off.
  Report(forms::SettingRecord(a.profile, "angleSnapping", a.value),
         ProfileText(a.profile) + ": angle snapping " + (a.value ? "on" : "off"));
}

// The subcommands come from a table, so a further setting needs a row and a function with the
// signature of run. Parsing fills args and then calls the callback, which hands the matching slot
// to that function.
void InstallSet(CLI::App& app) {
  CLI::App* set = app.add_subcommand("set", "Set one value of one profile");
  set->require_subcommand(1);
  struct Setter {
    const char* name;
    const char* help;
    const char* value_help;
    void (*run)(const ValueArgs&);
    const char* what;                 // the value's name in messages
    // These strings only feed completion. What is accepted is decided by the check inside run, so
    // the two, and value_help, have to be changed together.
    std::vector<std::string> values;  // what a shell completes
  };
  // Static storage matters: the callbacks read this table during parsing, after InstallSet has
  // returned.
  static const Setter setters[] = {
      {"rate",
       "Report rate in Hz",
       "125, 250, 500 or 1000",
       SetRate,
       "the report rate",
       {"125", "250", "500", "1000"}},
      {"response-time",
       "Button response time",
       "even, 0 to 16",
       SetResponseTime,
       "the button response time",
       {"0", "2", "4", "6", "8", "10", "12", "14", "16"}},
      {"lod", "Lift-off distance setting", "0 or 1", SetLod, "the lift-off distance", {"0", "1"}},
      {"angle-snapping",
       "Angle snapping",
       "0 (off) or 1 (on)",
       SetAngleSnapping,
       "angle snapping",
       {"0", "1"}},
  };
  // One slot for each row, static because the options write into it later. For example, "set rate
  // 2 500" fills args[0] with profile 2 and value 500, and the other slots stay at zero.
  static ValueArgs args[std::size(setters)];
  for (size_t i = 0; i < std::size(setters); ++i) {
    CLI::App* sub = set->add_subcommand(setters[i].name, setters[i].help);
    AddProfile(sub, args[i].profile);
    CompleteWith(AddNumber(sub, "VALUE", args[i].value, setters[i].value_help, setters[i].what),
                 setters[i].values)
        ->required();
    // The index is captured by value. A reference would point at a loop variable that no longer
    // exists when the callback runs.
    sub->callback([i] { setters[i].run(args[i]); });
  }
}

// ---- led ----------------------------------------------------------------

void InstallLed(CLI::App& app) {
  static std::string state;
  CLI::App* led = app.add_subcommand("led", "Switch the mouse's LEDs on or off");
  CompleteWith(led->add_option("STATE", state, "on or off"), {"on", "off"})
      ->required()
      ->check(CLI::IsMember({"on", "off"}));
  led->callback([] {
    const bool on = state == "on";
    CheckResult(on ? orvin::host::Dll().Set_led_on() : orvin::host::Dll().Set_led_off(),
                "the LED switch");
    Report({{"led", state}}, std::string("LEDs switched ") + state);
  });
}

// ---- profile slots ------------------------------------------------------

struct SlotArgs {
  int64_t profile = 0;
  // Used by copy alone, as the profile written to.
  int64_t second = 0;
};

void InstallProfileSlots(CLI::App& app) {
  CLI::App* profile = FindOrAddSubcommand(app, "profile", "Manage the on-board profiles");
  profile->require_subcommand(1);
  struct Slot {
    // The name does three jobs: it is the subcommand, the action in the JSON record and the end of
    // the phrase passed to CheckResult, as in "the profile select".
    const char* name;
    const char* help;
    int64_t highest;
    // A plain function pointer works because the lambdas in the table capture nothing. They call
    // Dll() when the command runs, not when the table is built.
    uint8_t (*run)(uint32_t);  // calls the loaded library
    const char* done;
  };
  static const Slot slots[] = {
      {"select", "Make a profile the active one", 3,
       [](uint32_t p) { return orvin::host::Dll().Set_current_profile_id(p); }, "selected"},
      {"add", "Add a profile", 3, [](uint32_t p) { return orvin::host::Dll().Add_profile(p); },
       "added"},
      {"delete", "Delete a profile", 3,
       [](uint32_t p) { return orvin::host::Dll().Delete_profile(p); }, "deleted"},
      {"sync", "Synchronise a profile (1 to 6)", 6,
       [](uint32_t p) { return orvin::host::Dll().Sync_profile(p); }, "synchronised"},
      {"reset", "Reset a profile to its defaults", 3,
       [](uint32_t p) { return orvin::host::Dll().Reset_profile_default(p); }, "reset"},
  };
  // The extra element belongs to copy, which takes two numbers and so does not fit the table. With
  // five rows, the loop uses args[0] to args[4] and copy uses args[5].
  static SlotArgs args[std::size(slots) + 1];
  for (size_t i = 0; i < std::size(slots); ++i) {
    CLI::App* sub = profile->add_subcommand(slots[i].name, slots[i].help);
    AddProfile(sub, args[i].profile, slots[i].highest);
    sub->callback([i] {
      const Slot& s = slots[i];
      // The limit comes from the row, so 6 passes for sync and is refused for the others.
      RequireProfile(args[i].profile, s.highest);
      CheckResult(s.run(U32(args[i].profile)), std::string("the profile ") + s.name);
      Report({{"action", s.name}, {"profile", args[i].profile}},
             ProfileText(args[i].profile) + " " + s.done);
    });
  }
  SlotArgs& copy_args = args[std::size(slots)];
  CLI::App* copy = profile->add_subcommand("copy", "Copy one profile over another");
  CompleteWith(AddNumber(copy, "FROM", copy_args.profile, "Profile copied, 1 to 3"),
               {"1", "2", "3"})
      ->required();
  CompleteWith(AddNumber(copy, "TO", copy_args.second, "Profile overwritten, 1 to 3"),
               {"1", "2", "3"})
      ->required();
  // Capturing by reference is sound here because copy_args names an element of a static array,
  // which outlives this function.
  copy->callback([&copy_args] {
    Require("FROM", copy_args.profile, forms::CheckProfile);
    Require("TO", copy_args.second, forms::CheckProfile);
    // The source goes first and the profile to be overwritten second. Swapping them would destroy
    // the data the user meant to keep.
    CheckResult(orvin::host::Dll().Copy_profile_data(U32(copy_args.profile), U32(copy_args.second)),
                "the profile copy");
    Report({{"action", "copy"}, {"from", copy_args.profile}, {"to", copy_args.second}},
           ProfileText(copy_args.profile) + " copied to " + ProfileText(copy_args.second));
  });
}

// ---- factory reset ------------------------------------------------------

void FactoryReset() {
  // The question goes to stderr, which leaves stdout with nothing but the report, even in JSON
  // mode.
  if (!Options().yes) {
    std::fprintf(stderr,
                 "This resets every profile of the mouse to its factory settings. "
                 "Continue? [y/N] ");
    std::string answer;
    // At the end of input the answer stays empty and counts as no, so a script without a terminal
    // has to set the yes option. The comparison is exact: "Yes" or "y " with a trailing space also
    // cancels.
    std::getline(std::cin, answer);
    if (answer != "y" && answer != "Y" && answer != "yes") {
      throw CommandFailed{kExitFailed, "factory reset cancelled"};
    }
  }
  CheckResult(orvin::host::Dll().Reset_factory_default(), "the factory reset");
  Report({{"action", "factory-reset"}}, "mouse reset to its factory settings");
}

// ---- performance --------------------------------------------------------

// A colour as files take it: RRGGBB, #RRGGBB or a name.
void ApplyColour(const std::string& name, const std::string& text, uint8_t* rgb) {
  forms::Rgb colour{};
  try {
    colour = forms::ParseColour(text);
  } catch (const forms::ValueError& e) {
    // "the colour of stage 2 must be RRGGBB, ...", not "must be a colour".
    std::string reason = e.reason();
    const std::string kind = "must be a colour: ";
    if (reason.rfind(kind, 0) == 0) reason = "must be " + reason.substr(kind.size());
    throw CommandFailed{kExitUsage, name + " " + reason};
  }
  std::copy(colour.begin(), colour.end(), rgb);
}

// A number inside a larger argument (--stage 3:1600), read as every
// numeric argument is.
int64_t NumberIn(const std::string& name, const std::string& text) {
  // Only the form of the number is settled here. Its range is left to the caller, which passes the
  // result to Require.
  try {
    return static_cast<int64_t>(forms::ParseNumber(text));
  } catch (const forms::ValueError& e) {
    throw CommandFailed{kExitUsage, name + " " + e.reason()};
  }
}

// N:X[xY][@COLOUR], e.g. 3:1600, 3:1600x1200, 6:10000@00ffff, 2:800@red.
int ApplyStage(const std::string& stage_text, DpiStages& stages) {
  const size_t colon = stage_text.find(':');
  if (colon == std::string::npos) {
    OutOfRange("--stage", "N:DPI[xDPI][@COLOUR] with N 1 to 6 and DPI 1 to 65535",
               "'" + stage_text + "'");
  }
  const int64_t n = NumberIn("the stage number", stage_text.substr(0, colon));
  Require("the stage number", n, forms::CheckStageNumber);
  std::string rest = stage_text.substr(colon + 1);
  std::string colour;
  const size_t at = rest.find('@');
  if (at != std::string::npos) {
    colour = rest.substr(at + 1);
    rest.erase(at);
  }
  const size_t times = rest.find('x');
  const int64_t x = NumberIn("a resolution", rest.substr(0, times));
  const int64_t y =
      times == std::string::npos ? x : NumberIn("a resolution", rest.substr(times + 1));
  Require("a resolution", x, forms::CheckResolution);
  Require("a resolution", y, forms::CheckResolution);
  DpiStage& stage = stages.stage[n - 1];
  stage.dpiX = static_cast<uint16_t>(x);
  stage.dpiY = static_cast<uint16_t>(y);
  if (at != std::string::npos) {
    uint8_t rgb[3];
    ApplyColour("the colour of stage " + std::to_string(n), colour, rgb);
    stage.red = rgb[0];
    stage.green = rgb[1];
    stage.blue = rgb[2];
  }
  return static_cast<int>(n);
}

struct PerformanceArgs {
  int64_t profile = 0;
  // These initial values are what the mouse receives when an option is left out. The help texts in
  // InstallPerformance repeat them in brackets, so change both together.
  int64_t rate = 1000;
  int64_t response_time = 10;
  int64_t lod = 0;
  int64_t stage_count = 6;
  int64_t active_stage = 2;
  std::vector<std::string> stages;
};

void Performance(const PerformanceArgs& a) {
  RequireProfile(a.profile);
  Require("--rate", a.rate, forms::CheckReportRate);
  Require("--response-time", a.response_time, forms::CheckResponseTime);
  Require("--lod", a.lod, forms::CheckLiftOffDistance);
  Require("--stage-count", a.stage_count, forms::CheckStageCount);
  // The upper limit depends on the stage count, which is why that is checked first and handed in
  // through a lambda. The default of 2 counts as well: a stage count of 1 needs an active stage of
  // 1 given with it.
  Require("--active-stage", a.active_stage,
          [&a](long long n) { forms::CheckActiveStage(n, a.stage_count); });

  // Stages not given keep the default profile's resolution and colour.
  DpiStages stages = ORVIN_DEFAULT_DPI_STAGES;
  // The count only says how many stages are in use. All six entries are sent, and a stage above
  // the count may still be given.
  stages.stageCount = U8(a.stage_count);
  stages.activeStage = U8(a.active_stage);
  bool given[6] = {};
  for (const std::string& stage_text : a.stages) {
    const int n = ApplyStage(stage_text, stages);
    // ApplyStage has already overwritten the entry by now, but only in the local copy. The throw
    // comes before the library call, so a repeated stage changes nothing on the mouse.
    if (given[n - 1]) {
      throw CommandFailed{kExitUsage, "--stage " + std::to_string(n) + " is given more than once"};
    }
    given[n - 1] = true;
  }

  CheckResult(
      orvin::host::Dll().Set_performance_settings(U32(a.profile), static_cast<int32_t>(a.rate),
                                                  U32(a.response_time), U32(a.lod), stages),
      "the performance settings");
  std::string text = ProfileText(a.profile) + ": performance settings written\n  rate " +
                     std::to_string(a.rate) + " Hz, response time " +
                     std::to_string(a.response_time) + ", lift-off distance " +
                     std::to_string(a.lod) + ", " + std::to_string(a.stage_count) +
                     " stages, active stage " + std::to_string(a.active_stage);
  // Every stage is listed, including those filled from the defaults, so the output shows the full
  // set that was written.
  for (int n = 0; n < 6; ++n) {
    const DpiStage& s = stages.stage[n];
    text += "\n  stage " + std::to_string(n + 1) + ": " + std::to_string(s.dpiX) + "x" +
            std::to_string(s.dpiY) + " #" + forms::ColourText({s.red, s.green, s.blue});
  }
  Report(forms::PerformanceRecord(a.profile, a.rate, a.response_time, a.lod, stages), text);
}

// Both ends are included: Numbers(0, 16, 2) gives the nine strings "0", "2" and so on to "16". The
// step must be positive or the loop would not end.
std::vector<std::string> Numbers(int lowest, int highest, int step = 1) {
  std::vector<std::string> out;
  for (int n = lowest; n <= highest; n += step) out.push_back(std::to_string(n));
  return out;
}

void InstallPerformance(CLI::App& app) {
  static PerformanceArgs a;
  CLI::App* perf = app.add_subcommand(
      "performance",
      "Write rate, response time, lift-off distance and resolution stages of a profile at "
      "once; values left out are sent as the default profile's");
  AddProfile(perf, a.profile);
  CompleteWith(AddNumber(perf, "--rate", a.rate, "Report rate in Hz: 125, 250, 500 or 1000 (1000)"),
               {"125", "250", "500", "1000"});
  CompleteWith(AddNumber(perf, "--response-time", a.response_time, "Even, 0 to 16 (10)"),
               Numbers(0, 16, 2));
  CompleteWith(AddNumber(perf, "--lod", a.lod, "Lift-off distance setting, 0 or 1 (0)"),
               {"0", "1"});
  CompleteWith(AddNumber(perf, "--stage-count", a.stage_count, "Stages in use, 1 to 6 (6)"),
               Numbers(1, 6));
  CompleteWith(
      AddNumber(perf, "--active-stage", a.active_stage, "Active stage, 1 to the count (2)"),
      Numbers(1, 6));
  perf->add_option("--stage", a.stages,
                   "N:DPI[xDPI][@COLOUR], repeatable (e.g. 3:1600@ff0000, 2:800x600@red)")
      ->type_name("STAGE");
  perf->callback([] { Performance(a); });
}

// ---- lighting -----------------------------------------------------------

struct LightingArgs {
  int64_t profile = 0;
  int64_t effect = 0;
  std::vector<std::string> colours;
  int64_t option = 1;
  // Sent as they stand when the options are left out; InstallLighting names the same numbers in
  // its help.
  int64_t value_a = 100, value_b = 60, value_c = 7;
};

// Each entry takes three bytes, so entry k starts at 3 * k and the last byte written is at index
// 38.
constexpr size_t kColourEntries = 13;

LightingSettings BuildLighting(const LightingArgs& a) {
  RequireProfile(a.profile);
  Require("--effect", a.effect, forms::CheckEffect);
  if (a.colours.size() > kColourEntries) {
    OutOfRange("the number of --color entries", "at most 13", std::to_string(a.colours.size()));
  }
  Require("--option", a.option, [&a](long long n) { forms::CheckEffectOption(a.effect, n); });
  Require("--value-a", a.value_a, forms::CheckByte);
  Require("--value-b", a.value_b, forms::CheckByte);
  Require("--value-c", a.value_c, forms::CheckByte);

  LightingSettings s{};
  s.effect = static_cast<int32_t>(a.effect);
  for (size_t k = 0; k < a.colours.size(); ++k)
    ApplyColour("--color " + std::to_string(k + 1), a.colours[k], &s.colors[3 * k]);
  s.effectOption = U8(a.option);
  s.effectValueA = U8(a.value_a);
  s.effectValueB = U8(a.value_b);
  s.effectValueC = U8(a.value_c);
  return s;
}

constexpr size_t kPreviewColourEntries = 8;

void Lighting(const LightingArgs& a, bool save) {
  const LightingSettings s = BuildLighting(a);
  // Too many colours for a preview is worth a note, not an error, since the same arguments are
  // valid for save. Nine colours leave one out and give "the 9th is"; eleven leave three out and
  // give "the last 3 are".
  if (!save && a.colours.size() > kPreviewColourEntries) {
    const size_t left_out = a.colours.size() - kPreviewColourEntries;
    Note("the preview sends only the first 8 colours; " +
         (left_out == 1 ? std::string("the 9th is")
                        : "the last " + std::to_string(left_out) + " are") +
         " not shown");
  }
  if (save) {
    CheckResult(orvin::host::Dll().Update_lighting_settings(U32(a.profile), &s), "the lighting");
  } else {
    CheckResult(orvin::host::Dll().Update_lighting_settings_dont_save(U32(a.profile), s),
                "the lighting preview");
  }
  Report(forms::LightingRecord(a.profile, save ? "save" : "preview", s),
         ProfileText(a.profile) + ": lighting " + forms::EffectText(a.effect) +
             (save ? " saved" : " shown, not saved"));
}

void InstallLighting(CLI::App& app) {
  CLI::App* lighting = app.add_subcommand("lighting", "Save or preview the lighting of a profile");
  lighting->require_subcommand(1);
  static LightingArgs args[2];
  const char* names[] = {"save", "preview"};
  const char* helps[] = {"Store the lighting in the profile",
                         "Show the lighting without storing it (only the first 8 colours, "
                         "the option and the third value are not sent)"};
  std::vector<std::string> effects, colours;
  for (long long e : forms::Effects()) effects.push_back(std::to_string(e));
  for (const forms::NamedColour& c : forms::ColourNames()) colours.push_back(c.name);
  for (int i = 0; i < 2; ++i) {
    LightingArgs& a = args[i];
    CLI::App* sub = lighting->add_subcommand(names[i], helps[i]);
    AddProfile(sub, a.profile);
    CompleteWith(AddNumber(sub, "--effect", a.effect, "Effect: 0, 1, 2, 4, 5, 6, 7, 9, 15 or 19"),
                 effects)
        ->required();
    CompleteWith(sub->add_option("--color", a.colours,
                                 "RRGGBB, #RRGGBB or a colour name, repeatable, up to 13 entries "
                                 "in order"),
                 colours)
        ->type_name("COLOUR");
    AddNumber(sub, "--option", a.option, "Effect option: 1 to 7 for effect 1, 1 to 2 for 19 (1)");
    AddNumber(sub, "--value-a", a.value_a, "First effect value, 0 to 255 (100)");
    AddNumber(sub, "--value-b", a.value_b, "Second effect value, 0 to 255 (60)");
    AddNumber(sub, "--value-c", a.value_c, "Third effect value, 0 to 255 (7)");
    sub->callback([&a, i] { Lighting(a, i == 0); });
  }
}

// Nothing here talks to the mouse. The functions only declare commands, and the work happens in
// their callbacks once the command line is parsed.
void InstallSettings(CLI::App& app) {
  app.add_subcommand("info", "Show firmware and boot-loader version, active profile and count")
      ->callback(Info);
  InstallSet(app);
  InstallLed(app);
  InstallProfileSlots(app);
  app.add_subcommand("factory-reset", "Reset the whole mouse to its factory settings (asks first)")
      ->callback(FactoryReset);
  InstallPerformance(app);
  InstallLighting(app);
}

// Constructing this object during static initialisation is what hands InstallSettings over; no
// other code in the file calls it.
const CommandRegistrar settings_registrar("settings", InstallSettings);

}  // namespace
}  // namespace orvin::tools
