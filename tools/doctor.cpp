// SPDX-License-Identifier: MIT
// The doctor's run, its library rows and its output (tools/doctor.h).
#include "tools/doctor.h"

#include <algorithm>
#include <cstdio>

#include "forms/records.h"
#include "hosts/library.h"
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "tools/cli.h"

namespace orvin::tools::doctor {

const char kPlugIn[] = "plug the mouse in (another port or cable if it is in)";

namespace {

const char kReplug[] = "unplug and replug the mouse; if it persists, report it with this output";

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::kOk: return "ok";
    case Verdict::kWarn: return "warning";
    case Verdict::kFail: return "fail";
    case Verdict::kSkip: return "skipped";
  }
  return "fail";
}

LibraryFacts AskLibrary() {
  LibraryFacts facts;
  uint16_t status = 0;
  const bool application = orvin::host::Dll().Get_device_status(&status) == RESULT_OK;
  // The search for the application mode, before the boot-loader search
  // below replaces it.
  facts.reason = orvin::host::Dll().Get_last_search_reason();
  if (application) {
    facts.mode = "application";
  } else if (orvin::host::Dll().Open_q7bl_device() == 1) {
    facts.mode = "boot-loader";
  } else {
    facts.reason_text = orvin_search_reason_text(facts.reason);
  }
  return facts;
}

void MakeSearch(Findings& findings) {
  const LibraryFacts& facts = findings.library;
  Check check{"search", Verdict::kOk,
              std::string(orvin_search_reason_text(facts.reason)) + " (reason " +
                  std::to_string(facts.reason) + ")",
              ""};
  if (facts.mode == "absent") {
    check.verdict = Verdict::kFail;
    if (facts.reason == ORVIN_SEARCH_NO_PERMISSION || facts.reason == ORVIN_SEARCH_OPEN_FAILED) {
      check.advice = "see the lines above for the system's reason";
    } else if (!findings.AnyFailed()) {
      check.advice = kPlugIn;
    }
  }
  findings.checks.push_back(check);
}

void MakeMouse(Findings& findings) {
  const LibraryFacts& facts = findings.library;
  Check check{"mouse", Verdict::kOk, facts.mode + " mode", ""};
  if (facts.mode == "boot-loader") {
    check.verdict = Verdict::kWarn;
    check.detail =
        "boot-loader mode: the mouse waits in its boot loader (a firmware update did "
        "not finish)";
    check.advice =
        std::string("bring it back with '") + forms::kRecoveryCommand + "' and the firmware image";
  } else if (facts.mode != "application") {
    check.detail = "the library found no mouse";
    if (!facts.reason_text.empty()) check.detail += " (" + facts.reason_text + ")";
    if (findings.AnyFailed()) {
      check.verdict = Verdict::kSkip;
      check.detail += "; the failed check above is the cause";
    } else {
      check.verdict = Verdict::kFail;
      check.advice = kReplug;
    }
  }
  findings.checks.push_back(check);
}

void MakeFirmware(Findings& findings) {
  Check check{"firmware", Verdict::kOk, "", ""};
  uint16_t firmware = 0, boot_loader = 0;
  if (findings.library.mode != "application") {
    check.verdict = Verdict::kSkip;
    check.detail = "needs the mouse in application mode";
  } else if (orvin::host::Dll().Get_fw_version(&firmware) != RESULT_OK ||
             orvin::host::Dll().Get_bl_version(&boot_loader) != RESULT_OK) {
    check.verdict = Verdict::kFail;
    check.detail = "the mouse did not report its versions";
    check.advice = kReplug;
  } else {
    check.detail =
        "firmware " + std::to_string(firmware) + ", boot loader " + std::to_string(boot_loader);
  }
  findings.checks.push_back(check);
}

// The file the loader found, and whether it is the version orvinctl was
// built against.
void MakeLibrary(Findings& findings) {
  Check check{"library", Verdict::kOk, "", ""};
  uint16_t version = 0;
  orvin::host::Dll().Get_dll_version(&version);
  check.detail = orvin::host::LoadedPath() + " version " + std::to_string(version);
  if (version != ORVIN_DLL_VERSION) {
    check.verdict = Verdict::kWarn;
    check.advice = "orvinctl was built for version " + std::to_string(ORVIN_DLL_VERSION) +
                   " of the library: install both from one release";
  }
  findings.checks.push_back(check);
}

void Print(const Findings& findings, size_t failed) {
  const std::vector<Check>& checks = findings.checks;
  if (Options().json) {
    forms::Json list = forms::Json::array();
    for (const Check& c : checks) {
      forms::Json item{{"id", c.id},
                       {"verdict", VerdictName(c.verdict)},
                       {"detail", c.detail},
                       {"advice", c.advice},
                       {"needsRoot", c.needs_root}};
      if (!c.subject.empty()) item["subject"] = c.subject;
      list.push_back(item);
    }
    forms::Json line{{"formatVersion", forms::kFormatVersion},
                     {"ok", failed == 0},
                     {"mouseMode", findings.library.mode},
                     {"checks", list}};
    for (const auto& [name, items] : findings.lists.items()) line[name] = items;
    std::printf("%s\n", line.dump().c_str());
    return;
  }
  for (const Check& c : checks) {
    std::printf("%-8s %s: %s\n", VerdictName(c.verdict), c.id.c_str(), c.detail.c_str());
    if (!c.advice.empty()) {
      std::printf("         -> %s%s\n", c.advice.c_str(), c.needs_root ? " (needs root)" : "");
    }
  }
  const size_t warned = static_cast<size_t>(std::count_if(
      checks.begin(), checks.end(), [](const Check& c) { return c.verdict == Verdict::kWarn; }));
  if (failed == 0 && warned > 0) {
    std::printf("verdict: no check failed; %zu warning%s above\n", warned, warned == 1 ? "" : "s");
  } else if (failed == 0) {
    std::printf("verdict: all is well\n");
  } else {
    std::printf("verdict: %zu check%s failed\n", failed, failed == 1 ? "" : "s");
  }
}

}  // namespace

const Row kSearchRow{"search", "the library's search and its reason", MakeSearch, false};
const Row kMouseRow{"mouse", "the mouse's mode as the library finds it", MakeMouse, false};
const Row kFirmwareRow{"firmware", "the firmware and boot-loader versions", MakeFirmware, false};
const Row kLibraryRow{"library", "the library file loaded and its version", MakeLibrary, false};

bool Findings::AnyFailed() const {
  return std::any_of(checks.begin(), checks.end(),
                     [](const Check& c) { return c.verdict == Verdict::kFail; });
}

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFu);
  return text;
}

std::string ModeOfProduct(unsigned product) {
  if (product == kProductApplication) return "application";
  if (product == kProductBootLoader) return "boot-loader";
  return "unknown product " + Hex4(product);
}

std::string Describe(const Table& table) {
  std::string text = "Checks, in the order printed:";
  for (const Row& row : table.rows) {
    text +=
        std::string(&row == table.rows.data() ? " " : "; ") + row.id + " (" + row.looks_at + ")";
  }
  return text + ".";
}

void Run(const Table& table) {
  Findings findings;
  findings.lists = table.lists;
  const bool simulated = Simulated();
  bool asked = false;
  for (const Row& row : table.rows) {
    if (row.reads_system && simulated) {
      if (findings.checks.empty()) {
        findings.checks.push_back({"system", Verdict::kSkip, table.simulated, ""});
      }
      continue;
    }
    // The library is asked once, after the system's rows have looked.
    if (!row.reads_system && !asked) {
      findings.library = AskLibrary();
      asked = true;
    }
    row.make(findings);
  }
  const size_t failed = static_cast<size_t>(
      std::count_if(findings.checks.begin(), findings.checks.end(),
                    [](const Check& c) { return c.verdict == Verdict::kFail; }));
  Print(findings, failed);
  std::fflush(stdout);
  if (failed != 0) {
    throw CommandFailed{kExitFailed, "doctor: " + std::to_string(failed) + " check(s) failed"};
  }
}

}  // namespace orvin::tools::doctor
