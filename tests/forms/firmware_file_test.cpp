// SPDX-License-Identifier: MIT
// The check every host makes before it sends a file as firmware, against
// the shared table of files (tests/cases/not_firmware.json; the Python
// module reads the same table).
#include "forms/firmware_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orvin::test {
namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

TEST(FirmwareFile, EachCaseOfTheSharedTableGetsItsReason) {
  std::ifstream in(ORVIN_SOURCE_DIR "/tests/cases/not_firmware.json");
  const nlohmann::json table = nlohmann::json::parse(in);
  ASSERT_FALSE(table["cases"].empty());
  for (const nlohmann::json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    std::vector<uint8_t> bytes;
    if (c.contains("hex")) bytes = FromHex(c["hex"]);
    if (c.contains("text")) {
      const std::string text = c["text"];
      bytes.assign(text.begin(), text.end());
    }
    if (c.contains("repeat")) {
      bytes.assign(c["repeat"][1].get<size_t>(), FromHex(c["repeat"][0])[0]);
    }
    for (const nlohmann::json& page : c.value("pages", nlohmann::json::array())) {
      bytes.insert(bytes.end(), 1024, FromHex(page)[0]);
    }
    EXPECT_EQ(forms::PlainlyNotFirmware(bytes.data(), bytes.size()), c["reason"]);
  }
}

}  // namespace
}  // namespace orvin::test
