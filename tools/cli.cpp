#include "tools/cli.h"

#include <memory>

#include "device/platform.h"
#include "orvin_diag.h"
#include "sim/sim_mouse.h"

namespace orvin::tools {
namespace {

struct Simulation {
  sim::SimMouse mouse;
  sim::SimPlatform platform{mouse};
};
std::unique_ptr<Simulation> g_simulation;

}  // namespace

std::string NoMouseMessage(const std::string& fallback, int reason) {
  if (reason < 0) reason = Get_last_search_reason();
  if (reason != ORVIN_SEARCH_NO_PERMISSION) return fallback;
  return "no permission: the mouse is there, but this user may not open its hidraw node; "
         "install the udev rule 70-orvin.rules (cmake --install puts it in lib/udev/rules.d), "
         "then run 'udevadm control --reload' and plug the mouse in again";
}

GlobalOptions& Options() {
  static GlobalOptions options;
  return options;
}

sim::SimMouse* SimulatedMouse() {
  if (!Options().simulate) return nullptr;
  if (!g_simulation) {
    g_simulation = std::make_unique<Simulation>();
    device::SetPlatform(&g_simulation->platform);
    g_simulation->mouse.Plug(sim::SimMouse::Mode::kApplication);
  }
  return &g_simulation->mouse;
}

void EndSimulation() {
  if (!g_simulation) return;
  device::SetPlatform(nullptr);
  g_simulation.reset();
}

CLI::App* FindOrAddSubcommand(CLI::App& parent, const std::string& name,
                              const std::string& description) {
  for (CLI::App* sub : parent.get_subcommands([](CLI::App*) { return true; })) {
    if (sub->get_name() == name) return sub;
  }
  return parent.add_subcommand(name, description);
}

CommandRegistrar::CommandRegistrar(const char* name, CommandInstaller installer) {
  CommandInstallers().emplace_back(name, installer);
}

std::vector<std::pair<std::string, CommandInstaller>>& CommandInstallers() {
  static std::vector<std::pair<std::string, CommandInstaller>> installers;
  return installers;
}

}  // namespace orvin::tools
