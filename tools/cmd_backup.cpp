// SPDX-License-Identifier: MIT
// orvinctl backup FILE | restore [--dry-run] FILE: the whole mouse in one
// file (docs/backup-json.md).
#include <cstdio>
#include <string>
#include <vector>

#include "forms/backup_json.h"
#include "forms/records.h"
#include "tools/cli.h"
#include "tools/command_checks.h"
#include "tools/differences.h"
#include "tools/docgen.h"

namespace orvin::tools {
using namespace forms;  // the JSON forms shared with other hosts
namespace {

// Carries out two subcommands through the shared backup functions and reports the outcome as text
// or as one JSON line. Both take a BackupArgs filled from the command line. Backup reads the mouse
// into a JSON document, writes it out and then notes what is incomplete. Restore parses the file
// first, then asks for the mouse, and either compares the two (--dry-run) or writes and reports
// the fields that still differ afterwards.
struct BackupArgs {
  std::string file;
  bool dry_run = false;
};

void Backup(const BackupArgs& args) {
  RequireMouse();
  Json doc;
  // The step holds a result and the name of what was being done, so a failure can say at which
  // point the reading stopped.
  const DeviceStep step = BackupMouse(doc);
  CheckResult(step.result, "the command while " + step.step);
  // Written before the notes below, so an incomplete backup still ends up in the file, where the
  // missing events can be filled in.
  WriteTextFile(args.file, doc.dump(2) + "\n");
  // Macros the mouse does not report make the backup incomplete: say so
  // now rather than at the restore.
  for (const std::string& field : UnreportedFields(doc)) {
    Note(field +
         " is not reported by the mouse (a macro beyond button 6); restore refuses this "
         "backup until the macro's events are listed there");
  }
  // With - the JSON document itself went to standard output; a summary after it would spoil the
  // document for whoever reads it.
  if (args.file == "-") return;
  if (Options().json) {
    std::printf("%s\n",
                BackupRecord(args.file, doc["profileCount"].get<int>(), doc["firmwareVersion"])
                    .dump()
                    .c_str());
  } else {
    std::printf("mouse backed up to %s (%d profiles, firmware version %s)\n", args.file.c_str(),
                doc["profileCount"].get<int>(), doc["firmwareVersion"].dump().c_str());
  }
}

// Puts the file's name in front of a field error and gives it the exit code for wrong usage.
BackupDocument ReadBackupFile(const std::string& path) {
  const Json json = ReadJsonFileCapped(path);
  try {
    return BackupFromJson(json);
  } catch (const JsonFieldError& e) {
    throw CommandFailed{kExitUsage, DisplayName(path) + ": " + e.what()};
  }
}

void PrintJsonDifferences(const char* result, const std::vector<FieldDifference>& differences) {
  Json out{{"result", result}};
  // DifferencesRecord wraps the list in a record of its own; only the list is taken over, to stand
  // beside result.
  out["differences"] = DifferencesRecord(differences)["differences"];
  std::printf("%s\n", out.dump().c_str());
}

void Restore(const BackupArgs& args) {
  // Every field is checked before the first write.
  const BackupDocument backup = ReadBackupFile(args.file);
  // Asked for after the file is read, so a faulty file is reported as such even with no mouse
  // plugged in.
  RequireMouse();
  if (args.dry_run) {
    std::vector<FieldDifference> differences;
    const DeviceStep step = DiffBackup(backup, &differences);
    CheckResult(step.result, "the command while " + step.step);
    if (Options().json) {
      PrintJsonDifferences("dry-run", differences);
    } else {
      PrintDifferences("the mouse", differences);
      std::printf("nothing written (--dry-run)\n");
    }
    // Differences found by a dry run are its normal outcome, so it ends here without a failure.
    return;
  }
  // In JSON mode the progress lines are dropped, which keeps the output a single JSON object.
  const bool text = !Options().json;
  const RestoreResult restored = RestoreBackup(backup, [text](const std::string& step) {
    if (text) {
      std::printf("%s\n", step.c_str());
      // Flushed at each step so that progress shows while the restore runs, also through a pipe.
      std::fflush(stdout);
    }
  });
  CheckResult(restored.step.result, "the command while " + restored.step.step);
  if (Options().json) {
    PrintJsonDifferences(restored.remaining.empty() ? "restored" : "differs", restored.remaining);
  } else if (restored.remaining.empty()) {
    std::printf("mouse restored from %s; reading it back shows every field as in the file\n",
                DisplayName(args.file).c_str());
  } else {
    PrintDifferences("after the restore the mouse", restored.remaining);
  }
  // Comes after the differences are printed: writes that succeeded but did not stick still end the
  // command with a failure.
  if (!restored.remaining.empty()) {
    throw CommandFailed{kExitFailed, "the mouse did not keep everything that was written (" +
                                         std::to_string(restored.remaining.size()) +
                                         " fields differ)"};
  }
}

void InstallBackup(CLI::App& app) {
  static BackupArgs backup_args, restore_args;
  CLI::App* backup = app.add_subcommand(
      "backup", "Write the whole mouse (3 profiles, active profile, profile count) to a JSON file");
  CompleteFiles(
      backup->add_option("FILE", backup_args.file, "JSON file to write; - for standard output"))
      ->required();
  backup->callback([] { Backup(backup_args); });

  CLI::App* restore = app.add_subcommand(
      "restore", "Write a backup onto the mouse, read it back and report what differs");
  CompleteFiles(restore->add_option("FILE", restore_args.file,
                                    "Backup file (at most 1 MiB); - for standard input"))
      ->required();
  restore->add_flag("--dry-run", restore_args.dry_run,
                    "Print what the restore would change and write nothing");
  restore->callback([] { Restore(restore_args); });
}

const CommandRegistrar backup_registrar("backup", InstallBackup);

}  // namespace
}  // namespace orvin::tools
