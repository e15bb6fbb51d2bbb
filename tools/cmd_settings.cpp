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
#include "hosts/library.h"
#include "orvin_dll.h"
#include "tools/cli.h"
#include "tools/command_checks.h"

namespace orvin::tools {
namespace {

using json = forms::Json;  // keys in the order written

// ---- output and errors --------------------------------------------------

void Report(const json& doc, const std::string& text) {
  if (Options().json) {
    std::printf("%s\n", doc.dump().c_str());
  } else {
    std::printf("%s\n", text.c_str());
  }
}

void RequireProfile(int64_t profile, int64_t highest = 3) {
  RequireRange("PROFILE", profile, 1, highest);
}

uint32_t U32(int64_t checked) { return static_cast<uint32_t>(checked); }
uint8_t U8(int64_t checked) { return static_cast<uint8_t>(checked); }

std::string ProfileText(int64_t profile) { return "profile " + std::to_string(profile); }

// ---- info ---------------------------------------------------------------

void Info() {
  uint16_t firmware = 0, boot_loader = 0;
  uint8_t active = 0, count = 0;
  CheckResult(orvin::host::Dll().Get_fw_version(&firmware), "the firmware version query");
  CheckResult(orvin::host::Dll().Get_bl_version(&boot_loader), "the boot-loader version query");
  CheckResult(orvin::host::Dll().Get_current_profile_id(&active), "the active profile query");
  // The count is written even when the mouse reports one outside 1..5.
  if (orvin::host::Dll().Get_number_of_profiles_in_mouse(&count) != RESULT_OK) {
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
  int64_t profile = 0;
  int64_t value = 0;
};

void SetRate(const ValueArgs& a) {
  RequireProfile(a.profile);
  if (a.value != 125 && a.value != 250 && a.value != 500 && a.value != 1000) {
    OutOfRange("the report rate", "125, 250, 500 or 1000", std::to_string(a.value));
  }
  CheckResult(orvin::host::Dll().Set_polling_rate(U32(a.profile), static_cast<int32_t>(a.value)),
              "the report rate");
  Report({{"profile", a.profile}, {"setting", "rate"}, {"value", a.value}},
         ProfileText(a.profile) + ": report rate set to " + std::to_string(a.value) + " Hz");
}

void SetResponseTime(const ValueArgs& a) {
  RequireProfile(a.profile);
  if (a.value < 0 || a.value > 16 || a.value % 2 != 0) {
    OutOfRange("the button response time", "an even number from 0 to 16", std::to_string(a.value));
  }
  CheckResult(orvin::host::Dll().Set_button_response_time(U32(a.profile), U8(a.value)),
              "the button response time");
  Report({{"profile", a.profile}, {"setting", "response-time"}, {"value", a.value}},
         ProfileText(a.profile) + ": button response time set to " + std::to_string(a.value));
}

void SetLod(const ValueArgs& a) {
  RequireProfile(a.profile);
  RequireRange("the lift-off distance", a.value, 0, 1);
  CheckResult(orvin::host::Dll().Set_lod(U32(a.profile), U32(a.value)), "the lift-off distance");
  Report({{"profile", a.profile}, {"setting", "lod"}, {"value", a.value}},
         ProfileText(a.profile) + ": lift-off distance set to " + std::to_string(a.value));
}

void SetAngleSnapping(const ValueArgs& a) {
  RequireProfile(a.profile);
  RequireRange("angle snapping", a.value, 0, 1);
  CheckResult(orvin::host::Dll().Set_angle_snapping(U32(a.profile), U32(a.value)),
              "the angle snapping");
  Report({{"profile", a.profile}, {"setting", "angle-snapping"}, {"value", a.value}},
         ProfileText(a.profile) + ": angle snapping " + (a.value ? "on" : "off"));
}

void InstallSet(CLI::App& app) {
  CLI::App* set = app.add_subcommand("set", "Set one value of one profile");
  set->require_subcommand(1);
  struct Setter {
    const char* name;
    const char* help;
    const char* value_help;
    void (*run)(const ValueArgs&);
  };
  static const Setter setters[] = {
      {"rate", "Report rate in Hz", "125, 250, 500 or 1000", SetRate},
      {"response-time", "Button response time", "even, 0 to 16", SetResponseTime},
      {"lod", "Lift-off distance setting", "0 or 1", SetLod},
      {"angle-snapping", "Angle snapping", "0 (off) or 1 (on)", SetAngleSnapping},
  };
  static ValueArgs args[std::size(setters)];
  for (size_t i = 0; i < std::size(setters); ++i) {
    CLI::App* sub = set->add_subcommand(setters[i].name, setters[i].help);
    AddNumber(sub, "PROFILE", args[i].profile, "Profile, 1 to 3")->required();
    AddNumber(sub, "VALUE", args[i].value, setters[i].value_help)->required();
    sub->callback([i] { setters[i].run(args[i]); });
  }
}

// ---- led ----------------------------------------------------------------

void InstallLed(CLI::App& app) {
  static std::string state;
  CLI::App* led = app.add_subcommand("led", "Switch the mouse's LEDs on or off");
  led->add_option("STATE", state, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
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
  int64_t second = 0;
};

void InstallProfileSlots(CLI::App& app) {
  CLI::App* profile = FindOrAddSubcommand(app, "profile", "Manage the on-board profiles");
  profile->require_subcommand(1);
  struct Slot {
    const char* name;
    const char* help;
    int64_t highest;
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
  static SlotArgs args[std::size(slots) + 1];
  for (size_t i = 0; i < std::size(slots); ++i) {
    CLI::App* sub = profile->add_subcommand(slots[i].name, slots[i].help);
    AddNumber(sub, "PROFILE", args[i].profile,
              slots[i].highest == 6 ? "Profile, 1 to 6" : "Profile, 1 to 3")
        ->required();
    sub->callback([i] {
      const Slot& s = slots[i];
      RequireProfile(args[i].profile, s.highest);
      CheckResult(s.run(U32(args[i].profile)), std::string("the profile ") + s.name);
      Report({{"profile", args[i].profile}, {"action", s.name}},
             ProfileText(args[i].profile) + " " + s.done);
    });
  }
  SlotArgs& copy_args = args[std::size(slots)];
  CLI::App* copy = profile->add_subcommand("copy", "Copy one profile over another");
  AddNumber(copy, "FROM", copy_args.profile, "Profile copied, 1 to 3")->required();
  AddNumber(copy, "TO", copy_args.second, "Profile overwritten, 1 to 3")->required();
  copy->callback([&copy_args] {
    RequireRange("FROM", copy_args.profile, 1, 3);
    RequireRange("TO", copy_args.second, 1, 3);
    CheckResult(orvin::host::Dll().Copy_profile_data(U32(copy_args.profile), U32(copy_args.second)),
                "the profile copy");
    Report({{"action", "copy"}, {"from", copy_args.profile}, {"to", copy_args.second}},
           ProfileText(copy_args.profile) + " copied to " + ProfileText(copy_args.second));
  });
}

// ---- factory reset ------------------------------------------------------

void FactoryReset() {
  if (!Options().yes) {
    std::fprintf(stderr,
                 "This resets every profile of the mouse to its factory settings. "
                 "Continue? [y/N] ");
    std::string answer;
    std::getline(std::cin, answer);
    if (answer != "y" && answer != "Y" && answer != "yes") {
      throw CommandFailed{kExitFailed, "factory reset cancelled"};
    }
  }
  CheckResult(orvin::host::Dll().Reset_factory_default(), "the factory reset");
  Report({{"action", "factory-reset"}}, "mouse reset to its factory settings");
}

// ---- performance --------------------------------------------------------

// Six hexadecimal digits, optionally after '#': red, green, blue in that
// order, as the bytes of a colour entry.
bool ParseColour(std::string text, uint8_t rgb[3]) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return false;
  }
  for (int i = 0; i < 3; ++i)
    rgb[i] = static_cast<uint8_t>(std::stoul(text.substr(2 * i, 2), nullptr, 16));
  return true;
}

[[noreturn]] void BadColour(const std::string& text) {
  OutOfRange("a colour", "six hexadecimal digits RRGGBB", "'" + text + "'");
}

// N:X[xY][@RRGGBB], e.g. 3:1600, 3:1600x1200, 6:10000@00ffff.
int ApplyStage(const std::string& stage_text, DpiStages& stages) {
  const auto bad = [&stage_text] {
    OutOfRange("--stage", "N:DPI[xDPI][@RRGGBB] with N 1 to 6 and DPI 1 to 65535",
               "'" + stage_text + "'");
  };
  const size_t colon = stage_text.find(':');
  if (colon == std::string::npos) bad();
  int64_t n = 0, x = 0, y = 0;
  if (!ParseDecimal(stage_text.substr(0, colon), &n)) bad();
  RequireRange("the stage number", n, 1, 6);
  std::string rest = stage_text.substr(colon + 1);
  std::string colour;
  const size_t at = rest.find('@');
  if (at != std::string::npos) {
    colour = rest.substr(at + 1);
    rest.erase(at);
  }
  const size_t times = rest.find('x');
  if (!ParseDecimal(rest.substr(0, times), &x)) bad();
  y = x;
  if (times != std::string::npos && !ParseDecimal(rest.substr(times + 1), &y)) bad();
  RequireRange("a resolution", x, 1, 65535);
  RequireRange("a resolution", y, 1, 65535);
  DpiStage& stage = stages.stage[n - 1];
  stage.dpiX = static_cast<uint16_t>(x);
  stage.dpiY = static_cast<uint16_t>(y);
  if (!colour.empty()) {
    uint8_t rgb[3];
    if (!ParseColour(colour, rgb)) BadColour(colour);
    stage.red = rgb[0];
    stage.green = rgb[1];
    stage.blue = rgb[2];
  }
  return static_cast<int>(n);
}

struct PerformanceArgs {
  int64_t profile = 0;
  int64_t rate = 1000;
  int64_t response_time = 10;
  int64_t lod = 0;
  int64_t stage_count = 6;
  int64_t active_stage = 2;
  std::vector<std::string> stages;
};

void Performance(const PerformanceArgs& a) {
  RequireProfile(a.profile);
  if (a.rate != 125 && a.rate != 250 && a.rate != 500 && a.rate != 1000) {
    OutOfRange("--rate", "125, 250, 500 or 1000", std::to_string(a.rate));
  }
  if (a.response_time < 0 || a.response_time > 16 || a.response_time % 2 != 0) {
    OutOfRange("--response-time", "an even number from 0 to 16", std::to_string(a.response_time));
  }
  RequireRange("--lod", a.lod, 0, 1);
  RequireRange("--stage-count", a.stage_count, 1, 6);
  RequireRange("--active-stage", a.active_stage, 1, a.stage_count);

  // Stages not given keep the default profile's resolution and colour.
  DpiStages stages = ORVIN_DEFAULT_DPI_STAGES;
  stages.stageCount = U8(a.stage_count);
  stages.activeStage = U8(a.active_stage);
  bool given[6] = {};
  for (const std::string& stage_text : a.stages) {
    const int n = ApplyStage(stage_text, stages);
    if (given[n - 1]) {
      throw CommandFailed{kExitUsage, "--stage " + std::to_string(n) + " is given more than once"};
    }
    given[n - 1] = true;
  }

  CheckResult(
      orvin::host::Dll().Set_performance_settings(U32(a.profile), static_cast<int32_t>(a.rate),
                                                  U32(a.response_time), U32(a.lod), stages),
      "the performance settings");
  json list = json::array();
  std::string text = ProfileText(a.profile) + ": performance settings written\n  rate " +
                     std::to_string(a.rate) + " Hz, response time " +
                     std::to_string(a.response_time) + ", lift-off distance " +
                     std::to_string(a.lod) + ", " + std::to_string(a.stage_count) +
                     " stages, active stage " + std::to_string(a.active_stage);
  for (int n = 0; n < 6; ++n) {
    const DpiStage& s = stages.stage[n];
    char colour[8];
    std::snprintf(colour, sizeof colour, "%02x%02x%02x", s.red, s.green, s.blue);
    list.push_back({{"stage", n + 1}, {"dpiX", s.dpiX}, {"dpiY", s.dpiY}, {"color", colour}});
    text += "\n  stage " + std::to_string(n + 1) + ": " + std::to_string(s.dpiX) + "x" +
            std::to_string(s.dpiY) + " #" + colour;
  }
  Report({{"profile", a.profile},
          {"rate", a.rate},
          {"responseTime", a.response_time},
          {"lod", a.lod},
          {"stageCount", a.stage_count},
          {"activeStage", a.active_stage},
          {"stages", list}},
         text);
}

void InstallPerformance(CLI::App& app) {
  static PerformanceArgs a;
  CLI::App* perf = app.add_subcommand(
      "performance",
      "Write rate, response time, lift-off distance and resolution stages of a profile at "
      "once; values left out are sent as the default profile's");
  AddNumber(perf, "PROFILE", a.profile, "Profile, 1 to 3")->required();
  AddNumber(perf, "--rate", a.rate, "Report rate in Hz: 125, 250, 500 or 1000 (1000)");
  AddNumber(perf, "--response-time", a.response_time, "Even, 0 to 16 (10)");
  AddNumber(perf, "--lod", a.lod, "Lift-off distance setting, 0 or 1 (0)");
  AddNumber(perf, "--stage-count", a.stage_count, "Stages in use, 1 to 6 (6)");
  AddNumber(perf, "--active-stage", a.active_stage, "Active stage, 1 to the count (2)");
  perf->add_option("--stage", a.stages, "N:DPI[xDPI][@RRGGBB], repeatable (e.g. 3:1600@ff0000)");
  perf->callback([] { Performance(a); });
}

// ---- lighting -----------------------------------------------------------

struct LightingArgs {
  int64_t profile = 0;
  int64_t effect = 0;
  std::vector<std::string> colours;
  int64_t option = 1;
  int64_t value_a = 100, value_b = 60, value_c = 7;
};

constexpr int64_t kEffects[] = {0, 1, 2, 4, 5, 6, 7, 9, 15, 19};
constexpr size_t kColourEntries = 13;

LightingSettings BuildLighting(const LightingArgs& a) {
  RequireProfile(a.profile);
  bool known = false;
  for (int64_t e : kEffects) known = known || e == a.effect;
  if (!known)
    OutOfRange("--effect", "one of 0, 1, 2, 4, 5, 6, 7, 9, 15, 19", std::to_string(a.effect));
  if (a.colours.size() > kColourEntries) {
    OutOfRange("the number of --color entries", "at most 13", std::to_string(a.colours.size()));
  }
  const int64_t highest_option = a.effect == 1 ? 7 : a.effect == 19 ? 2 : 255;
  RequireRange("--option", a.option, a.effect == 1 || a.effect == 19 ? 1 : 0, highest_option);
  RequireRange("--value-a", a.value_a, 0, 255);
  RequireRange("--value-b", a.value_b, 0, 255);
  RequireRange("--value-c", a.value_c, 0, 255);

  LightingSettings s{};
  s.effect = static_cast<int32_t>(a.effect);
  for (size_t k = 0; k < a.colours.size(); ++k) {
    if (!ParseColour(a.colours[k], &s.colors[3 * k])) BadColour(a.colours[k]);
  }
  s.effectOption = U8(a.option);
  s.effectValueA = U8(a.value_a);
  s.effectValueB = U8(a.value_b);
  s.effectValueC = U8(a.value_c);
  return s;
}

constexpr size_t kPreviewColourEntries = 8;

void Lighting(const LightingArgs& a, bool save) {
  const LightingSettings s = BuildLighting(a);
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
  Report({{"profile", a.profile},
          {"action", save ? "save" : "preview"},
          {"effect", a.effect},
          {"colors", a.colours}},
         ProfileText(a.profile) + ": lighting effect " + std::to_string(a.effect) +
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
  for (int i = 0; i < 2; ++i) {
    LightingArgs& a = args[i];
    CLI::App* sub = lighting->add_subcommand(names[i], helps[i]);
    AddNumber(sub, "PROFILE", a.profile, "Profile, 1 to 3")->required();
    AddNumber(sub, "--effect", a.effect, "Effect: 0, 1, 2, 4, 5, 6, 7, 9, 15 or 19")->required();
    sub->add_option("--color", a.colours, "RRGGBB, repeatable, up to 13 entries in order");
    AddNumber(sub, "--option", a.option, "Effect option: 1 to 7 for effect 1, 1 to 2 for 19 (1)");
    AddNumber(sub, "--value-a", a.value_a, "First effect value, 0 to 255 (100)");
    AddNumber(sub, "--value-b", a.value_b, "Second effect value, 0 to 255 (60)");
    AddNumber(sub, "--value-c", a.value_c, "Third effect value, 0 to 255 (7)");
    sub->callback([&a, i] { Lighting(a, i == 0); });
  }
}

void Install(CLI::App& app) {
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

const CommandRegistrar registrar("settings", Install);

}  // namespace
}  // namespace orvin::tools
