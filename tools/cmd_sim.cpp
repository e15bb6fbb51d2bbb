// SPDX-License-Identifier: MIT
// orvinctl --simulate sim reset | refuse N | hang | fail N retryable|final |
//                         unplug | plug | boot-loader | event CODE VALUE | status
// and the global option --simulate-state FILE.
//
// The simulated mouse keeps its state between runs in a file (see
// hosts/sim_state.h); these commands change that mouse: start it fresh,
// or call up the failures a real mouse has, which the next commands then
// meet.
#include <cstdio>
#include <string>

#include "forms/file_io.h"
#include "hosts/library.h"
#include "hosts/sim_state.h"
#include "orvin_dll.h"
#include "orvin_sim.h"
#include "tools/cli.h"
#include "tools/docgen.h"

namespace orvin::tools {
namespace {

// Most faults one command calls up; more is surely a typing slip.
constexpr int64_t kMostFaults = 1000000;

// The option writes this string during parsing and FollowSimulatedState reads it afterwards. As a
// static inside a function it is built on first use, whatever the order of the other static
// objects.
std::string& StateFlag() {
  static std::string path;
  return path;
}

// The sim commands get the library through this function, so without --simulate they stop here,
// before any Sim_ function is called.
const host::Api& Sim() {
  if (!Simulated()) {
    throw CommandFailed{kExitUsage,
                        "sim commands need --simulate (they change the simulated mouse)"};
  }
  return host::Dll();
}

const char* ModeName(int32_t mode) {
  switch (mode) {
    case MODE_APPLICATION: return "application";
    case MODE_BOOT_LOADER: return "boot-loader";
    // Every value other than the two above reads as "none", so this never returns null and its
    // result can go straight to printf.
    default: return "none";
  }
}

void Done(const std::string& what) {
  if (Options().json) {
    forms::Json doc;
    doc["done"] = what;
    std::printf("%s\n", doc.dump().c_str());
  } else {
    std::printf("simulated mouse: %s\n", what.c_str());
  }
}

// The text in what must start with a verb, because it completes "could not", as in "could not
// unplug the mouse". A refused argument ends as a usage error and any other failure as a failed
// command.
void RequireSimOk(int32_t result, const char* what) {
  if (result == RESULT_INVALID_ARGUMENT) {
    throw CommandFailed{kExitUsage, std::string("the simulated library refused ") + what};
  }
  if (result != RESULT_OK) {
    throw CommandFailed{kExitFailed, std::string("the simulated library could not ") + what};
  }
}

int32_t Count(int64_t n) {
  // The range is checked on the 64-bit value, before the cast could change it. 0 is allowed
  // because it cancels faults called up earlier.
  if (n < 0 || n > kMostFaults) {
    throw CommandFailed{kExitUsage, "N must be 0 to " + std::to_string(kMostFaults) + " (got " +
                                        std::to_string(n) + ")"};
  }
  return static_cast<int32_t>(n);
}

// Only 1 takes the singular: 1 gives "1 command", while 0 gives "0 commands".
std::string Plural(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void SimStatus() {
  const host::Api& dll = Sim();
  // The library fills these through pointers; 1 in unresponsive means the mouse is not answering.
  int32_t refusals = 0, unresponsive = 0, failures = 0, kind = 0;
  dll.Sim_pending_faults(&refusals, &unresponsive, &failures, &kind);
  const std::string file = host::sim_state_detail::Text(dll.Sim_state_file);
  // Null stands for "no kind to name". The JSON branch turns it into a JSON null, and the text
  // branch uses it only while failures are pending, because a null pointer must not reach %s.
  const char* kind_name = kind == SIM_FAIL_RETRYABLE ? "retryable"
                          : kind == SIM_FAIL_FINAL   ? "final"
                                                     : nullptr;
  if (Options().json) {
    forms::Json doc;
    doc["mode"] = ModeName(dll.Sim_get_mode());
    doc["stateFile"] = file.empty() ? forms::Json(nullptr) : forms::Json(file);
    doc["refusals"] = refusals;
    doc["unresponsive"] = unresponsive == 1;
    doc["failures"] = failures;
    doc["failureKind"] = kind_name == nullptr ? forms::Json(nullptr) : forms::Json(kind_name);
    std::printf("%s\n", doc.dump().c_str());
    return;
  }
  std::printf("mode          %s\n", ModeName(dll.Sim_get_mode()));
  std::printf("state file    %s\n", file.empty() ? "none (a fresh mouse every run)" : file.c_str());
  std::printf("refusals      %d commands to come\n", refusals);
  std::printf("answering     %s\n", unresponsive == 1 ? "no (plug or reset revives it)" : "yes");
  if (failures > 0) {
    std::printf("failures      %d transfers to come, %s\n", failures, kind_name);
  } else {
    std::printf("failures      none to come\n");
  }
}

void InstallSim(CLI::App& app) {
  CompleteFiles(app.add_option(
      "--simulate-state", StateFlag(),
      "With --simulate: keep the simulated mouse's state in FILE (default: the user's "
      "state folder; ORVIN_SIM_STATE names another)"));

  CLI::App* sim = app.add_subcommand(
      "sim", "Change the simulated mouse (with --simulate): start it fresh, call up its failures");
  sim->require_subcommand(1);

  sim->add_subcommand("reset", "Start the simulated mouse fresh from the factory, with no faults")
      ->callback([] {
        RequireSimOk(Sim().Sim_reset(), "reset the mouse");
        Done("fresh from the factory");
      });

  static int64_t refusals = 0;
  CLI::App* refuse =
      sim->add_subcommand("refuse", "The mouse refuses the next N commands (0 cancels)");
  AddNumber(refuse, "N", refusals, "Commands to refuse")->required();
  refuse->callback([] {
    const int32_t n = Count(refusals);
    RequireSimOk(Sim().Sim_refuse_commands(n), "refuse commands");
    Done("refuses the next " + Plural(n, "command", "commands"));
  });

  sim->add_subcommand("hang", "The mouse stops answering, until plug or reset")
      ->alias("unresponsive")
      ->callback([] {
        RequireSimOk(Sim().Sim_set_unresponsive(1), "stop the mouse answering");
        Done("stopped answering");
      });

  static int64_t failures = 0;
  static std::string kind;
  CLI::App* fail = sim->add_subcommand(
      "fail", "The next N transfers fail: retryable (retried 4 times more) or final");
  AddNumber(fail, "N", failures, "Transfers to fail")->required();
  CompleteWith(fail->add_option("KIND", kind, "retryable or final"), {"retryable", "final"})
      ->required()
      ->check(CLI::IsMember({"retryable", "final"}));
  fail->callback([] {
    const int32_t n = Count(failures);
    RequireSimOk(
        Sim().Sim_fail_transfers(n, kind == "retryable" ? SIM_FAIL_RETRYABLE : SIM_FAIL_FINAL),
        "fail transfers");
    Done("fails the next " + Plural(n, "transfer", "transfers") + " with a " + kind + " error");
  });

  sim->add_subcommand("unplug", "Unplug the mouse")->callback([] {
    RequireSimOk(Sim().Sim_unplug(), "unplug the mouse");
    Done("unplugged");
  });
  sim->add_subcommand("plug", "Plug the mouse in, in application mode (answering again)")
      ->callback([] {
        RequireSimOk(Sim().Sim_plug(MODE_APPLICATION), "plug the mouse in");
        Done("plugged in");
      });
  sim->add_subcommand("boot-loader",
                      "Plug the mouse in in its boot loader, as after an interrupted update")
      ->callback([] {
        RequireSimOk(Sim().Sim_plug(MODE_BOOT_LOADER), "plug the mouse in in its boot loader");
        Done("in its boot loader");
      });

  static int64_t code = 0, value = 0;
  CLI::App* event = sim->add_subcommand(
      "event", "The mouse sends one event (CODE VALUE, 0 to 255), for the next capture (watch)");
  AddNumber(event, "CODE", code, "Event code")->required();
  AddNumber(event, "VALUE", value, "Event value")->required();
  event->callback([] {
    for (const auto& [name, n] :
         {std::pair<const char*, int64_t>{"CODE", code}, {"VALUE", value}}) {
      if (n < 0 || n > 255) {
        throw CommandFailed{
            kExitUsage, std::string(name) + " must be 0 to 255 (got " + std::to_string(n) + ")"};
      }
    }
    const int32_t result =
        Sim().Sim_inject_event(static_cast<uint8_t>(code), static_cast<uint8_t>(value));
    if (result != RESULT_OK) {
      throw CommandFailed{kExitNoDevice, "the simulated mouse is not in application mode"};
    }
    Done("sent event " + std::to_string(code) + " " + std::to_string(value));
  });

  sim->add_subcommand("status", "Show the simulated mouse's mode, state file and faults to come")
      ->callback(SimStatus);
}

const CommandRegistrar sim_registrar("sim", InstallSim);

}  // namespace

void FollowSimulatedState() {
  // With a real mouse there is no state to follow. Call this after parsing, when StateFlag holds
  // the path from the command line, and before the command that is to meet the saved mouse.
  if (!Simulated()) return;
  const std::string message = host::FollowSimState(StateFlag());
  // A message from the host is passed on as a note and does not stop the command; an empty one
  // means there is nothing to tell.
  if (!message.empty()) Note(message);
}

}  // namespace orvin::tools
