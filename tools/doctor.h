// SPDX-License-Identifier: MIT
// orvinctl doctor: everything a user checks before filing a bug, one line
// per check with its verdict and what to do.
//
// A doctor is a table of rows run in order. A row names its check (the id
// scripts and bug reports key on), says what it looks at, and makes it:
// it adds its findings (none, one, or one per node) to what the rows
// before it found. Each system gives the rows that read the system (its
// probe: tools/cmd_doctor.cpp on Linux, tools/win/doctor_win.cpp on
// Windows); the rows that ask the library, the words shared by both, the
// verdict and the output are here, once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/file_io.h"

namespace orvin::tools::doctor {

constexpr unsigned kVendor = 0x3F1C;
constexpr unsigned kProductApplication = 0x2A17;
constexpr unsigned kProductBootLoader = 0x2A16;

enum class Verdict { kOk, kWarn, kFail, kSkip };

// One finding. Every cause fails one check only, with one piece of
// advice; the checks it makes fail too are shown without advice of their
// own.
struct Check {
  std::string id;
  Verdict verdict = Verdict::kOk;
  std::string detail;
  std::string advice;        // what to do; empty when nothing is needed
  bool needs_root = false;   // the advice needs root (sudo)
  std::string subject = "";  // what a check of many (a node) is about
};

// What the library says of the mouse, asked once, after the system's rows.
struct LibraryFacts {
  std::string mode = "absent";  // application, boot-loader, absent
  int32_t reason = 0;           // the search's reason code (orvin_diag.h)
  std::string reason_text;      // its words, when the search failed
};

// What a run has found so far.
struct Findings {
  std::vector<Check> checks;
  // The system's lists for --json ("usbDevices" and "nodes" on Linux,
  // "interfaces" on Windows), each there even when empty.
  forms::Json lists = forms::Json::object();
  LibraryFacts library;
  bool AnyFailed() const;
};

struct Row {
  const char* id;        // the check's id ("hidraw-node": one per node)
  const char* looks_at;  // what it looks at, in a few words
  void (*make)(Findings& findings);
  bool reads_system;  // skipped with the simulated mouse, which has no system side
};

struct Table {
  std::vector<Row> rows;
  // Said in place of the system's rows when the mouse is simulated.
  const char* simulated;
  forms::Json lists;  // the empty lists of this system
};

// The rows every system shares: they come through the library's exports,
// as any host sees the mouse. search says the search's own reason (where
// the system's rows cannot say more); mouse is skipped when a check before
// it failed, which is then the cause.
extern const Row kSearchRow;
extern const Row kMouseRow;
extern const Row kFirmwareRow;
extern const Row kLibraryRow;

// Runs the table's rows in order, prints the checks (or the --json line)
// and the verdict, and fails the command (exit 1) when a check failed.
void Run(const Table& table);

// The command's help footer, from the table: every check it makes, in
// order, with what it looks at.
std::string Describe(const Table& table);

// The words both systems use.
extern const char kPlugIn[];  // the advice when no mouse is plugged in
std::string Hex4(unsigned value);
std::string ModeOfProduct(unsigned product);

}  // namespace orvin::tools::doctor
