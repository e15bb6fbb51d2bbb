// orvinctl: a command-line host of the library. It calls the exported C
// interface as a configuration application would; --simulate puts the
// built-in simulated mouse in place of the real HID layer.
#include <cstdio>
#include <exception>

#include "forms/file_io.h"
#include "orvin_dll.h"
#include "tools/cli.h"

namespace {

int Run(int argc, char** argv) {
  using namespace orvin::tools;
  CLI::App app{"orvinctl: configure the orvin mouse through the orvin_dll library"};
  app.require_subcommand(0, 1);
  // Subcommands inherit this: the global options may follow the command.
  app.fallthrough();
  GlobalOptions& options = Options();
  app.add_flag("--simulate", options.simulate,
               "Run against the built-in simulated mouse instead of a real one");
  app.add_flag("--json", options.json, "Print results as JSON");
  app.add_flag("-y,--yes", options.yes, "Answer yes to every confirmation");
  // Runs after the options are parsed and before any command.
  app.parse_complete_callback([] { SimulatedMouse(); });
  for (const auto& entry : CommandInstallers()) entry.second(app);

  int code = kExitOk;
  try {
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) {
      std::fprintf(stderr, "orvinctl: a command is required\n%s", app.help().c_str());
      code = kExitUsage;
    }
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    code = rc == 0 ? kExitOk : kExitUsage;
  } catch (const CommandFailed& failed) {
    std::fprintf(stderr, "orvinctl: %s\n", failed.message.c_str());
    code = failed.exit_code;
  } catch (const orvin::forms::FileError& e) {
    // A file that is there but holds no JSON is bad input; every other
    // file failure is local.
    std::fprintf(stderr, "orvinctl: %s\n", e.what());
    code = e.kind() == orvin::forms::FileError::Kind::kNotJson ? kExitUsage : kExitFile;
  }
  // Like any host, close everything the library holds before leaving.
  Close_device();
  EndSimulation();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvinctl: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "orvinctl: unexpected failure\n");
  }
  return orvin::tools::kExitFailed;
}
