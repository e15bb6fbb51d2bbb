// SPDX-License-Identifier: MIT
// orvinctl profile show | export | import | diff
#include <cstdio>
#include <string>
#include <vector>

#include "forms/backup_json.h"
#include "forms/profile_json.h"
#include "forms/records.h"
#include "forms/values.h"
#include "tools/cli.h"
#include "tools/command_checks.h"
#include "tools/differences.h"
#include "tools/docgen.h"

namespace orvin::tools {
using namespace forms;  // the JSON forms shared with other hosts
namespace {

// Backs the four profile subcommands, which move one whole on-board profile between the mouse, a
// JSON document and the terminal. Show and export share one read path: check the number, require a
// mouse, then read the profile into JSON that is printed or written out. Import and diff go the
// other way: they parse the file into a ProfileDocument before requiring a mouse, so a bad file is
// reported even with none attached. The parser fills one static argument struct per subcommand,
// and the callbacks run on it later. Failures raised here travel as CommandFailed, which carries
// the exit code.
struct ProfileArgs {
  // Wider than the uint32_t the library calls take, so Require sees the number as typed; narrowed
  // first, 4294967297 would reach the check as 1.
  int64_t profile = 0;
  // Stays empty for show, which takes no FILE.
  std::string file;
};

// The number is checked before the mouse is looked for, and the cast to uint32_t comes only after
// that check.
Json Export(int64_t profile) {
  Require("PROFILE", profile, forms::CheckProfile);
  RequireMouse();
  Json doc;
  CheckResult(ExportProfile(static_cast<uint32_t>(profile), doc),
              "the read of profile " + std::to_string(profile));
  return doc;
}

// A profile file, checked field by field; a wrong field is named after
// the file ("mine.json: buttons[3].key: ...").
ProfileDocument ReadProfileFile(const std::string& path) {
  // Outside the try: only field errors get the file name put in front here, and errors from
  // reading pass through as they are.
  const Json json = ReadJsonFile(path);
  try {
    return ProfileFromJson(json);
  } catch (const JsonFieldError& e) {
    throw CommandFailed{kExitUsage, DisplayName(path) + ": " + e.what()};
  }
}

// One line per button: its action and the fields that make it up.
std::string Assignment(const Json& button) {
  // Fields follow the object's own iteration order. For example, a field "count" of 3 gives "count
  // 3", and an "events" array of one entry gives "1 event".
  std::string out;
  for (auto it = button.begin(); it != button.end(); ++it) {
    // PrintTable already shows these two in columns of their own.
    if (it.key() == "button" || it.key() == "action") continue;
    if (!out.empty()) out += ", ";
    if (it.key() == "events") {
      // Null is told apart from an empty array, which prints as "0 events".
      out += it->is_null() ? "events not reported"
                           : std::to_string(it->size()) + (it->size() == 1 ? " event" : " events");
      continue;
    }
    // The value of "function" stands alone, without its key in front.
    out += it.key() == "function" ? "" : it.key() + " ";
    // dump() on a string would add JSON quotes, so strings are taken out with get.
    out += it->is_string() ? it->get<std::string>() : it->dump();
  }
  return out;
}

// The document must hold every key read below: operator[] on a const Json neither adds a missing
// key nor reports it.
void PrintTable(int64_t profile, const Json& doc) {
  std::printf("profile %lld\n", static_cast<long long>(profile));
  std::printf("  report rate         %d Hz\n", doc["reportRate"].get<int>());
  std::printf("  response time       %d\n", doc["buttonResponseTime"].get<int>());
  std::printf("  lift-off distance   %d\n", doc["liftOffDistance"].get<int>());
  const Json& dpi = doc["dpi"];
  std::printf("  dpi stages          %d in use, stage %d active\n", dpi["stageCount"].get<int>(),
              dpi["activeStage"].get<int>());
  std::printf("    stage      x      y  colour\n");
  // Rows are numbered by position from 1, and every stage in the array is listed, even beyond
  // stageCount.
  int n = 1;
  for (const Json& s : dpi["stages"]) {
    std::printf("    %5d  %5d  %5d  %s\n", n++, s["x"].get<int>(), s["y"].get<int>(),
                s["color"].get<std::string>().c_str());
  }
  const Json& lighting = doc["lighting"];
  const int effect = lighting["effect"].get<int>();
  std::printf("  lighting            %s, option %d (%s), values %d %d %d\n",
              EffectText(effect).c_str(), lighting["option"].get<int>(),
              EffectOptionRange(effect).c_str(), lighting["valueA"].get<int>(),
              lighting["valueB"].get<int>(), lighting["valueC"].get<int>());
  std::string colors;
  for (const Json& c : lighting["colors"]) colors += " " + c.get<std::string>();
  std::printf("    colours          %s\n", colors.c_str());
  std::printf("  buttons\n    button  action       assignment\n");
  for (const Json& b : doc["buttons"]) {
    // An action that is not a string is shown as raw JSON, since get<std::string> would throw on
    // it.
    const std::string action =
        b["action"].is_string() ? b["action"].get<std::string>() : b["action"].dump();
    std::printf("    %6d  %-11s  %s\n", b["button"].get<int>(), action.c_str(),
                Assignment(b).c_str());
  }
}

void Show(const ProfileArgs& args) {
  const Json doc = Export(args.profile);
  if (Options().json) {
    // Compact, on a single line, and without the format version that export adds.
    std::printf("%s\n", doc.dump().c_str());
  } else {
    PrintTable(args.profile, doc);
  }
}

void ExportToFile(const ProfileArgs& args) {
  const Json doc = Export(args.profile);
  // Written before any message, so success is reported only after the write has returned.
  WriteTextFile(args.file, WithFormatVersion(doc).dump(2) + "\n");
  if (args.file == "-") return;  // standard output holds the document alone
  if (Options().json) {
    std::printf("%s\n", Json({{"profile", args.profile}, {"file", args.file}}).dump().c_str());
  } else {
    std::printf("profile %lld written to %s\n", static_cast<long long>(args.profile),
                args.file.c_str());
  }
}

void ImportFromFile(const ProfileArgs& args) {
  Require("PROFILE", args.profile, forms::CheckProfile);
  // The whole file is parsed before the first call that involves the mouse, so a wrong field stops
  // the import with the profile untouched.
  const ProfileDocument doc = ReadProfileFile(args.file);
  RequireMouse();
  CheckResult(ImportProfile(static_cast<uint32_t>(args.profile), doc),
              "the write of profile " + std::to_string(args.profile));
  if (Options().json) {
    std::printf("%s\n", Json({{"profile", args.profile}, {"file", args.file}}).dump().c_str());
  } else {
    std::printf("profile %lld loaded from %s\n", static_cast<long long>(args.profile),
                DisplayName(args.file).c_str());
  }
}

void Diff(const ProfileArgs& args) {
  Require("PROFILE", args.profile, forms::CheckProfile);
  const ProfileDocument doc = ReadProfileFile(args.file);
  RequireMouse();
  std::vector<FieldDifference> differences;
  // The differences come back through the pointer, the outcome of the read in step.result; that is
  // checked before the list is used, so a failed read is not taken for "no differences".
  const DeviceStep step = DiffProfile(static_cast<uint32_t>(args.profile), doc, &differences);
  CheckResult(step.result, "the read of profile " + std::to_string(args.profile));
  const std::string what = "profile " + std::to_string(args.profile);
  if (Options().json) {
    Json record = DifferencesRecord(differences);
    Json out{{"profile", args.profile}, {"file", args.file}, {"differs", !differences.empty()}};
    // Lifts the array out of its own record, so that profile, file, verdict and list form one JSON
    // line.
    out["differences"] = record["differences"];
    std::printf("%s\n", out.dump().c_str());
  } else {
    PrintDifferences(what, differences);
  }
  // As diff does: 1 when the file differs from the mouse.
  if (!differences.empty()) throw CommandFailed{kExitFailed, ""};
}

void InstallProfile(CLI::App& app) {
  CLI::App* profile = FindOrAddSubcommand(app, "profile", "Manage the on-board profiles");
  profile->require_subcommand(1);
  static ProfileArgs show_args, export_args, import_args, diff_args;

  CLI::App* show = profile->add_subcommand("show", "Show a whole profile as a table");
  AddProfile(show, show_args.profile);
  show->callback([] { Show(show_args); });

  CLI::App* exp = profile->add_subcommand(
      "export",
      "Write a whole profile to a JSON file (its form: man orvinctl, FILES); - for stdout");
  AddProfile(exp, export_args.profile);
  CompleteFiles(
      exp->add_option("FILE", export_args.file, "JSON file to write; - for standard output"))
      ->required();
  exp->callback([] { ExportToFile(export_args); });

  CLI::App* imp = profile->add_subcommand(
      "import", "Write a whole profile from a JSON file (checked whole before anything is sent)");
  AddProfile(imp, import_args.profile);
  CompleteFiles(imp->add_option("FILE", import_args.file,
                                "JSON file to read (at most 1 MiB); - for standard input"))
      ->required();
  imp->callback([] { ImportFromFile(import_args); });

  CLI::App* diff = profile->add_subcommand(
      "diff",
      "Show field by field what importing a JSON file would change in a profile; "
      "exit 1 when it differs, as diff does");
  AddProfile(diff, diff_args.profile);
  CompleteFiles(
      diff->add_option("FILE", diff_args.file, "JSON file to compare; - for standard input"))
      ->required();
  diff->callback([] { Diff(diff_args); });
}

// Constructed during static initialisation, before main. The name registered here differs from the
// "profile" subcommand that InstallProfile finds or adds.
const CommandRegistrar profile_registrar("profile-data", InstallProfile);

}  // namespace
}  // namespace orvin::tools
