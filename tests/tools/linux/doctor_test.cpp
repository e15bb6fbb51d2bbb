// orvinctl doctor against a small system tree (--root): the mouse's hidraw
// node in sysfs with its report descriptor, its device file, and the udev
// rule, each of them present, missing or wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int exit_code = -1;
  std::string out;  // stdout only
};

// command: a shell command in which @ stands for orvinctl.
ToolRun Shell(std::string command) {
  const size_t at = command.find('@');
  if (at != std::string::npos) command.replace(at, 1, ORVINCTL_PATH);
  command += " 2>/dev/null";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 512> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) run.out.append(buf.data(), n);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The checks of one JSON run by name.
nlohmann::json CheckNamed(const nlohmann::json& doc, const std::string& name) {
  for (const auto& check : doc["checks"]) {
    if (check["check"] == name) return check;
  }
  return nullptr;
}

// The event collection and the configuration interface, as the mouse
// describes them.
const unsigned char kDescriptor[] = {0x06, 0x02, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09,
                                     0x01, 0xA1, 0x00, 0xC0, 0xC0, 0x06, 0x01, 0xFF,
                                     0x09, 0x02, 0xA1, 0x01, 0x85, 0xA1, 0xC0};

class DoctorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvin-doctor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    chmod(root_.c_str(), 0755);  // readable by the unprivileged user of a test
    fs::create_directories(root_ / "sys/class/hidraw");
    fs::create_directories(root_ / "dev");
    fs::create_directories(root_ / "etc/udev/rules.d");
  }
  void TearDown() override { fs::remove_all(root_); }

  // A hidraw node whose HID device is hid_name, with a device file of this
  // mode (0: none).
  void AddNode(const std::string& node, const std::string& hid_name, mode_t mode) {
    const fs::path device = root_ / "sys/devices/usb1/1-1" / hid_name;
    fs::create_directories(device);
    std::ofstream(device / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(kDescriptor), sizeof kDescriptor);
    fs::create_directories(root_ / "sys/class/hidraw" / node);
    fs::create_symlink(device, root_ / "sys/class/hidraw" / node / "device");
    if (mode != 0) {
      std::ofstream(root_ / "dev" / node).put('\0');
      chmod((root_ / "dev" / node).c_str(), mode);
    }
  }
  void AddRule(const std::string& text) {
    std::ofstream(root_ / "etc/udev/rules.d/70-orvin.rules") << text;
  }
  void InstallProjectRule() {
    fs::copy_file(fs::path(ORVIN_SOURCE_DIR) / "udev/70-orvin.rules",
                  root_ / "etc/udev/rules.d/70-orvin.rules");
  }

  nlohmann::json Doctor(const std::string& prefix = "") {
    const ToolRun run = Shell(prefix + "@ --json doctor --root " + root_.string());
    EXPECT_EQ(run.exit_code, 1) << run.out;  // never well here: no real mouse
    return nlohmann::json::parse(run.out, nullptr, false);
  }

  fs::path root_;
};

TEST_F(DoctorTest, ReadsTheNodesCollectionsAndTheRuleThatMatchesThem) {
  AddNode("hidraw3", "0003:3F1C:2A17.0004", 0666);
  AddNode("hidraw4", "0003:046D:C077.0005", 0666);  // another vendor's
  InstallProjectRule();
  const nlohmann::json doc = Doctor();
  ASSERT_TRUE(doc.is_object());
  ASSERT_EQ(doc["nodes"].size(), 1u);
  const nlohmann::json& node = doc["nodes"][0];
  EXPECT_EQ(node["mode"], "application");
  EXPECT_EQ(node["permissions"], "0666");
  EXPECT_TRUE(node["canOpen"]);
  EXPECT_EQ(
      node["collections"],
      nlohmann::json::parse(R"([{"usagePage":65282,"usage":1},{"usagePage":65281,"usage":2}])"));
  EXPECT_EQ(CheckNamed(doc, "node " + (root_ / "dev/hidraw3").string())["verdict"], "ok");
  EXPECT_EQ(CheckNamed(doc, "udev rule")["verdict"], "ok");
  // The library itself finds no mouse on this machine.
  EXPECT_EQ(CheckNamed(doc, "mouse")["verdict"], "fail");
}

TEST_F(DoctorTest, RuleMissingOrNotMatchingIsAFailureWithWhatToDo) {
  struct Case {
    const char* rule;  // nullptr: no rule file
    const char* detail;
  };
  const Case cases[] = {
      {nullptr, "in none of the udev rule directories"},
      // Matches only a USB parent's attribute of another vendor.
      {"SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1234\", TAG+=\"uaccess\"\n",
       "does not give access"},
      // Matches the mouse but grants nothing.
      {"SUBSYSTEM==\"hidraw\", KERNELS==\"0003:3F1C:2A1[67].*\"\n", "does not give access"},
      // Only the application mode.
      {"SUBSYSTEM==\"hidraw\", KERNELS==\"0003:3F1C:2A17.*\", TAG+=\"uaccess\"\n",
       "does not give access"},
      {"# KERNELS==\"0003:3F1C:2A1[67].*\", TAG+=\"uaccess\"\n", "does not give access"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule != nullptr ? c.rule : "no rule");
    fs::remove(root_ / "etc/udev/rules.d/70-orvin.rules");
    if (c.rule != nullptr) AddRule(c.rule);
    const nlohmann::json rule = CheckNamed(Doctor(), "udev rule");
    EXPECT_EQ(rule["verdict"], "fail");
    EXPECT_NE(rule["detail"].get<std::string>().find(c.detail), std::string::npos) << rule;
    EXPECT_FALSE(rule["advice"].get<std::string>().empty());
  }
}

TEST_F(DoctorTest, NoNodeOfTheVendorSaysPlugTheMouseIn) {
  AddNode("hidraw0", "0003:046D:C077.0001", 0666);
  InstallProjectRule();
  const ToolRun run = Shell("@ doctor --root " + root_.string());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("fail     nodes: no hidraw node of vendor 0x3F1C"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("plug the mouse in"), std::string::npos);
  EXPECT_NE(run.out.find("verdict: "), std::string::npos);
}

TEST_F(DoctorTest, NodeThisUserMayNotOpenSaysWhyAndWhatToDo) {
  if (geteuid() != 0 || Shell("setpriv --version >/dev/null 2>&1 && echo yes").out != "yes\n") {
    GTEST_SKIP() << "needs root and setpriv to run as another user";
  }
  AddNode("hidraw3", "0003:3F1C:2A16.0004", 0600);
  InstallProjectRule();
  const nlohmann::json doc = Doctor("setpriv --reuid=65534 --regid=65534 --clear-groups ");
  ASSERT_TRUE(doc.is_object());
  const nlohmann::json& node = doc["nodes"][0];
  EXPECT_EQ(node["mode"], "boot-loader");
  EXPECT_FALSE(node["canOpen"]);
  EXPECT_NE(node["whyNot"].get<std::string>().find("permission denied: owner root:root, mode 0600"),
            std::string::npos)
      << node;
  const nlohmann::json check = CheckNamed(doc, "node " + (root_ / "dev/hidraw3").string());
  EXPECT_EQ(check["verdict"], "fail");
  EXPECT_NE(check["advice"].get<std::string>().find("udev rule"), std::string::npos);
  // The rule is there but the node did not get it.
  EXPECT_EQ(CheckNamed(doc, "udev rule")["verdict"], "warning");
}

TEST_F(DoctorTest, HidapiUnusableOrMissing) {
  const nlohmann::json incomplete = Doctor("LD_LIBRARY_PATH=" ORVIN_INCOMPLETE_HIDAPI_DIR " ");
  const nlohmann::json check = CheckNamed(incomplete, "hidapi");
  EXPECT_EQ(check["verdict"], "fail");
  EXPECT_NE(check["detail"].get<std::string>().find(" lacks hid_"), std::string::npos) << check;

  // Hidden from this process only, in a mount namespace of its own.
  if (geteuid() != 0 || Shell("unshare -m true && echo yes").out != "yes\n") {
    GTEST_SKIP() << "needs root and mount namespaces to hide hidapi";
  }
  const ToolRun hidden = Shell(
      "unshare -m sh -c 'for f in /lib/*/libhidapi-hidraw.so.0 /usr/lib/*/libhidapi-hidraw.so.0; "
      "do "
      "[ -e \"$f\" ] && mount --bind /dev/null \"$(readlink -f \"$f\")\"; done; "
      "exec @ --json doctor --root " +
      root_.string() + "'");
  const nlohmann::json doc = nlohmann::json::parse(hidden.out, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << hidden.out;
  EXPECT_EQ(CheckNamed(doc, "hidapi")["detail"], "libhidapi-hidraw.so.0 not found");
  EXPECT_EQ(CheckNamed(doc, "hidapi")["advice"],
            "install hidapi's hidraw build: apt install libhidapi-hidraw0");
  // The library's own search says the same.
  EXPECT_EQ(CheckNamed(doc, "mouse")["detail"], "the library found no mouse (hidapi is missing)");
}

TEST(DoctorSimulatedTest, AllIsWellOnTheSimulatedMouse) {
  const ToolRun run = Shell("@ --simulate --json doctor");
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const nlohmann::json doc = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << run.out;
  EXPECT_TRUE(doc["ok"]);
  EXPECT_EQ(doc["mouseMode"], "application");
  EXPECT_EQ(CheckNamed(doc, "firmware")["detail"], "firmware 105, boot loader 102");
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
