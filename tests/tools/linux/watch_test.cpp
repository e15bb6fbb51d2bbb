// SPDX-License-Identifier: MIT
// orvinctl watch, run as a user runs it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/tool_run.h"

namespace orvin::test {
namespace {

TEST(OrvinctlWatch, SimulatedDemoPrintsChangesAndEventsInOrder) {
  const ToolResult run = RunTool({"--simulate", "watch"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            "device: arrived in application mode (1)\n"
            "event: code 1, value 2\n"
            "event: run-program (code 35), value 1\n"
            "event: run-browser (code 36), value 4\n"
            "device: removed (255)\n"
            "device: arrived in boot-loader mode (2)\n"
            "device: removed (255)\n"
            "device: arrived in application mode (1)\n"
            "event: code 5, value 1\n"
            "device: removed (255)\n");
}

TEST(OrvinctlWatch, JsonIsOneObjectPerLine) {
  const ToolResult run = RunTool({"--simulate", "--json", "watch"});
  EXPECT_EQ(run.exit_code, 0);
  std::istringstream lines(run.out);
  std::string line;
  std::vector<nlohmann::json> objects;
  while (std::getline(lines, line)) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(objects.size(), 12u);
  EXPECT_EQ(objects[0], (nlohmann::json{{"type", "start"}, {"simulated", true}}));
  EXPECT_EQ(objects[1], (nlohmann::json{{"type", "device"}, {"change", "arrived"}, {"code", 1}}));
  EXPECT_EQ(objects[2],
            (nlohmann::json{{"type", "event"}, {"event", "event 1"}, {"code", 1}, {"value", 2}}));
  EXPECT_EQ(objects[6],
            (nlohmann::json{{"type", "device"}, {"change", "arrived-boot-loader"}, {"code", 2}}));
  EXPECT_EQ(objects[10],
            (nlohmann::json{{"type", "device"}, {"change", "removed"}, {"code", 255}}));
  EXPECT_EQ(objects[11], (nlohmann::json{{"type", "stop"}, {"reason", "finished"}}));
}

TEST(OrvinctlWatch, CtrlCEndsTheWatchCleanly) {
  // Real HID layer, no mouse: it waits for one until interrupted.
  const ToolResult run = RunTool({"watch"}, "", {}, "(Ctrl-C to stop)\n");
  EXPECT_EQ(run.exit_code, 0);
  // (A real mouse on this machine may add lines in between.)
  EXPECT_EQ(run.out.rfind("stopped\n"), run.out.size() - 8) << run.out;
}

TEST(OrvinctlWatch, CtrlCEndsTheSimulatedDemonstrationWithAStopRecord) {
  // Interrupted after the first arrival: the rest of the demonstration is
  // not played, the tool ends normally (not by the signal) and the link is
  // closed before the stop record is printed.
  const ToolResult run = RunTool({"--simulate", "--json", "watch"}, "", {}, "\"arrived\"");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  std::istringstream lines(run.out);
  std::string line;
  std::vector<nlohmann::json> objects;
  while (std::getline(lines, line)) objects.push_back(nlohmann::json::parse(line));
  ASSERT_GE(objects.size(), 3u) << run.out;
  EXPECT_LT(objects.size(), 12u) << run.out;
  EXPECT_EQ(objects.front()["type"], "start");
  EXPECT_EQ(objects.back(), (nlohmann::json{{"type", "stop"}, {"reason", "interrupted"}}));

  const ToolResult text = RunTool({"--simulate", "watch"}, "", {}, "arrived");
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_EQ(text.out.rfind("stopped\n"), text.out.size() - 8) << text.out;
}

}  // namespace
}  // namespace orvin::test
