// SPDX-License-Identifier: MIT
// orvinctl doctor against a small system tree (--root): the mouse's hidraw
// node in sysfs with its report descriptor, its device file, and the udev
// rule, each of them present, missing or wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/tool_run.h"

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

namespace fs = std::filesystem;

// The checks of one JSON run by name.
nlohmann::json CheckNamed(const nlohmann::json& doc, const std::string& name) {
  // Compares the ids in document order and stops at the first match. The document is const, so the
  // key "checks" must exist: nlohmann's const subscript does not add a missing key.
  for (const auto& check : doc["checks"]) {
    if (check["id"] == name) return check;
  }
  // Becomes a JSON null. Subscripting the returned temporary with "verdict" then gives null, which
  // equals no verdict text, so the expectation fails; the same subscript on a const copy throws.
  return nullptr;
}

// The event collection and the configuration interface, as the mouse
// describes them.
const unsigned char kDescriptor[] = {0x06, 0x02, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09,
                                     0x01, 0xA1, 0x00, 0xC0, 0xC0, 0x06, 0x01, 0xFF,
                                     0x09, 0x02, 0xA1, 0x01, 0x85, 0xA1, 0xC0};

// Gives each test its own empty system tree. A test first fills it with nodes and a rule, then
// runs the tool on it with --root, so the order of the helper calls matters: what is added after
// the run is not seen.
class DoctorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvin-doctor-XXXXXX";
    // mkdtemp overwrites the X's in place, hence the writable array rather than a pointer to a
    // literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // mkdtemp creates the directory with mode 0700, which would stop uid 65534 at the top of the
    // tree.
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
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool can read it.
    std::ofstream(device / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(kDescriptor), sizeof kDescriptor);
    fs::create_directories(root_ / "sys/class/hidraw" / node);
    // As in sysfs, the class entry only links to the HID device, and the directory name behind the
    // link carries bus, vendor and product: 0003:3F1C:2A17.0004 is USB, vendor 3F1C, product 2A17.
    fs::create_symlink(device, root_ / "sys/class/hidraw" / node / "device");
    if (mode != 0) {
      std::ofstream(root_ / "dev" / node).put('\0');
      // The mode is set separately because a newly created file is subject to the umask: with 022,
      // a wanted 0666 would end up as 0644.
      chmod((root_ / "dev" / node).c_str(), mode);
    }
  }
  void AddRule(const std::string& text) {
    // Writes to the same path as InstallProjectRule and truncates what is there, so a test has one
    // rule file at a time.
    std::ofstream(root_ / "etc/udev/rules.d/70-orvin.rules") << text;
  }
  void InstallProjectRule() {
    // Takes the rule from the source tree, so an edit to it is tested here. copy_file throws when
    // the target exists, so this cannot follow AddRule in the same test.
    fs::copy_file(fs::path(ORVIN_SOURCE_DIR) / "udev/70-orvin.rules",
                  root_ / "etc/udev/rules.d/70-orvin.rules");
  }

  nlohmann::json Doctor(const std::string& prefix = "") {
    // The prefix is pasted directly in front of the command and must therefore end in a space;
    // tests pass an environment assignment or a setpriv call.
    const ToolResult run =
        RunToolShell(prefix + "@ --json doctor --root " + root_.string(), ToolStderr::kDiscarded);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void.
    EXPECT_EQ(run.exit_code, 1) << run.out;  // never well here: no real mouse
    // With exceptions turned off, output that is not JSON gives a discarded value, which the
    // callers' is_object checks catch.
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
  // Only the node of vendor 3F1C is listed; the 046D one is left out although its descriptor and
  // permissions are the same.
  ASSERT_EQ(doc["nodes"].size(), 1u);
  const nlohmann::json& node = doc["nodes"][0];
  EXPECT_EQ(node["mode"], "application");
  EXPECT_EQ(node["permissions"], "0666");
  EXPECT_TRUE(node["canOpen"]);
  // JSON has no hexadecimal numbers, so the usage pages appear in decimal: 65282 is 0xFF02 and
  // 65281 is 0xFF01.
  EXPECT_EQ(
      node["collections"],
      nlohmann::json::parse(R"([{"usagePage":65282,"usage":1},{"usagePage":65281,"usage":2}])"));
  EXPECT_EQ(CheckNamed(doc, "hidraw-node")["verdict"], "ok");
  EXPECT_EQ(CheckNamed(doc, "udev-rule")["verdict"], "ok");
  // The library itself finds no mouse on this machine.
  EXPECT_EQ(CheckNamed(doc, "mouse")["verdict"], "fail");
}

// The help is made from the doctor's table: it names every check the
// doctor prints, in the order printed.
TEST_F(DoctorTest, TheHelpNamesEveryCheckInTheOrderMade) {
  AddNode("hidraw3", "0003:3F1C:2A17.0004", 0666);
  InstallProjectRule();
  const nlohmann::json doc = Doctor();
  ASSERT_TRUE(doc.is_object());
  const ToolResult help = RunToolShell("@ doctor --help", ToolStderr::kDiscarded);
  ASSERT_EQ(help.exit_code, 0);
  std::string text;  // the help's words on one line, however it wraps
  for (char c : help.out) {
    if (c == '\n' || c == ' ') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
  }
  size_t at = 0;
  for (const nlohmann::json& check : doc["checks"]) {
    const std::string id = check["id"].get<std::string>() + " (";
    const size_t found = text.find(id, at);
    EXPECT_NE(found, std::string::npos) << id << " not in, or out of order in:\n" << help.out;
    if (found != std::string::npos) at = found;
  }
}

TEST_F(DoctorTest, RuleMissingOrNotMatchingIsAFailureWithWhatToDo) {
  struct Case {
    const char* rule;  // nullptr: no rule file
    const char* detail;
  };
  // No node is added in this test, so the verdict rests on the rule text alone. A good rule must
  // cover both products, 2A17 for the application and 2A16 for the boot loader, which is why the
  // pattern with 2A17 alone fails. The last case has the right match and tag, but behind a comment
  // sign.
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
    // Clears the previous case's file so that a case without a rule really has none, wherever it
    // stands in the table. Removing a file that is not there is no error.
    fs::remove(root_ / "etc/udev/rules.d/70-orvin.rules");
    if (c.rule != nullptr) AddRule(c.rule);
    const nlohmann::json rule = CheckNamed(Doctor(), "udev-rule");
    EXPECT_EQ(rule["verdict"], "fail");
    EXPECT_NE(rule["detail"].get<std::string>().find(c.detail), std::string::npos) << rule;
    EXPECT_FALSE(rule["advice"].get<std::string>().empty());
  }
}

TEST_F(DoctorTest, NoNodeOfTheVendorSaysPlugTheMouseIn) {
  AddNode("hidraw0", "0003:046D:C077.0001", 0666);
  InstallProjectRule();
  // Run directly rather than through Doctor, because the text layout is what is checked here.
  const ToolResult run = RunToolShell("@ doctor --root " + root_.string(), ToolStderr::kDiscarded);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("fail     usb-device: no USB device of vendor 0x3F1C: the mouse is not "
                         "plugged in\n         -> plug the mouse in"),
            std::string::npos)
      << run.out;
  // One cause, one failure: the nodes and the library's search wait for it.
  EXPECT_NE(run.out.find("skipped  hidraw-nodes: needs the mouse plugged in"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("skipped  mouse: the library found no mouse"), std::string::npos)
      << run.out;
  // Skipped checks are not counted. The project rule is installed so that the udev check does not
  // add a second failure.
  EXPECT_NE(run.out.find("verdict: 1 check failed"), std::string::npos) << run.out;
}

TEST_F(DoctorTest, APluggedInMouseWithoutHidrawNodesIsNamedApartFromAnAbsentOne) {
  fs::create_directories(root_ / "sys/bus/usb/devices/1-2");
  // The ids are written as the kernel does, in lower-case hexadecimal with a newline; the report
  // is expected to turn 2a17 into 0x2A17. The hidraw class directory stays empty.
  std::ofstream(root_ / "sys/bus/usb/devices/1-2/idVendor") << "3f1c\n";
  std::ofstream(root_ / "sys/bus/usb/devices/1-2/idProduct") << "2a17\n";
  InstallProjectRule();
  const nlohmann::json doc = Doctor();
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc["formatVersion"], 1);
  EXPECT_EQ(
      doc["usbDevices"],
      nlohmann::json::parse(R"([{"device":"1-2","productId":"0x2A17","mode":"application"}])"));
  EXPECT_EQ(CheckNamed(doc, "usb-device")["verdict"], "ok");
  const nlohmann::json nodes = CheckNamed(doc, "hidraw-nodes");
  EXPECT_EQ(nodes["verdict"], "fail");
  EXPECT_EQ(nodes["needsRoot"], true);
  EXPECT_NE(
      nodes["detail"].get<std::string>().find("plugged in, but the kernel gave it no hidraw node"),
      std::string::npos);
  EXPECT_EQ(CheckNamed(doc, "mouse")["verdict"], "skipped");
  size_t failures = 0;
  // Each comparison is a bool and adds 0 or 1.
  for (const auto& check : doc["checks"]) failures += check["verdict"] == "fail";
  EXPECT_EQ(failures, 1u) << doc.dump(1);
}

TEST_F(DoctorTest, NodeThisUserMayNotOpenSaysWhyAndWhatToDo) {
  // Only root can switch to another user, and root itself could open the node whatever its mode.
  // The probe for setpriv runs only when the first condition is met.
  if (geteuid() != 0 ||
      RunToolShell("setpriv --version >/dev/null 2>&1 && echo yes", ToolStderr::kDiscarded).out !=
          "yes\n") {
    GTEST_SKIP() << "needs root and setpriv to run as another user";
  }
  // The file belongs to root because the test runs as root. With 0600, a user who is neither owner
  // nor in the group has no access.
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
  // The rule is there but the node did not get it: the rule's check
  // carries the verdict and the one piece of advice, the node the symptom.
  const nlohmann::json check = CheckNamed(doc, "hidraw-node");
  EXPECT_EQ(check["verdict"], "warning");
  EXPECT_EQ(check["advice"], "");
  const nlohmann::json rule = CheckNamed(doc, "udev-rule");
  // The same installed rule gets "ok" when the node has mode 0666, so here the verdict comes from
  // the node, and replugging is what makes udev apply the rule.
  EXPECT_EQ(rule["verdict"], "fail");
  EXPECT_NE(rule["advice"].get<std::string>().find("unplug and replug"), std::string::npos);
  EXPECT_EQ(rule["needsRoot"], true);
}

TEST_F(DoctorTest, HidapiUnusableOrMissing) {
  const nlohmann::json incomplete = Doctor("LD_LIBRARY_PATH=" ORVIN_INCOMPLETE_HIDAPI_DIR " ");
  const nlohmann::json check = CheckNamed(incomplete, "hidapi");
  EXPECT_EQ(check["verdict"], "fail");
  EXPECT_NE(check["detail"].get<std::string>().find(" lacks hid_"), std::string::npos) << check;

  // Hidden from this process only, in a mount namespace of its own.
  if (geteuid() != 0 ||
      RunToolShell("unshare -m true && echo yes", ToolStderr::kDiscarded).out != "yes\n") {
    // The expectations above have already run by now; only the second half is skipped.
    GTEST_SKIP() << "needs root and mount namespaces to hide hidapi";
  }
  // A glob that matches nothing stays as literal text and is dropped by the -e test. readlink
  // finds the real file behind the versioned link, which is what gets covered. exec replaces the
  // shell, so the output and exit code are the tool's own.
  const ToolResult hidden = RunToolShell(
      "unshare -m sh -c 'for f in /lib/*/libhidapi-hidraw.so.0 /usr/lib/*/libhidapi-hidraw.so.0; "
      "do "
      "[ -e \"$f\" ] && mount --bind /dev/null \"$(readlink -f \"$f\")\"; done; "
      "exec @ --json doctor --root " +
          root_.string() + "'",
      ToolStderr::kDiscarded);
  const nlohmann::json doc = nlohmann::json::parse(hidden.out, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << hidden.out;
  EXPECT_EQ(CheckNamed(doc, "hidapi")["detail"], "libhidapi-hidraw.so.0 not found");
  EXPECT_EQ(CheckNamed(doc, "hidapi")["advice"],
            "install hidapi's hidraw build: apt install libhidapi-hidraw0");
  // The library's own search says the same.
  EXPECT_EQ(CheckNamed(doc, "mouse")["detail"],
            "the library found no mouse (hidapi is missing); the failed check above is the cause");
}

// Needs no system tree and so no fixture. It is also the one doctor run here that must exit with
// 0.
TEST(DoctorSimulatedTest, AllIsWellOnTheSimulatedMouse) {
  const ToolResult run = RunToolShell("@ --simulate --json doctor", ToolStderr::kDiscarded);
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const nlohmann::json doc = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(doc.is_object()) << run.out;
  EXPECT_TRUE(doc["ok"]);
  EXPECT_EQ(doc["mouseMode"], "application");
  EXPECT_EQ(CheckNamed(doc, "firmware")["detail"], "firmware 105, boot loader 102");
}

// A report for a bug: doctor, then the --debug traces of status and info,
// with the home folder replaced unless asked (the home here is the folder
// the library lies in, so the trace's library line names it).
TEST(DoctorSimulatedTest, ReportHoldsDoctorAndTheTracesWithoutTheHomeFolder) {
  const fs::path folder = fs::temp_directory_path() / ("orvin_report_" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string home = fs::path(ORVINCTL_PATH).parent_path().parent_path().string();
  const std::string file = (folder / "report.txt").string();
  const std::vector<std::string> env = {"HOME=" + home, "ORVIN_SIM_STATE="};
  const auto read = [&file] {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const ToolResult r = RunTool({"--simulate", "doctor", "--report", file}, "", env);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "report written to " + file + " (the home folder, user and host names replaced)\n");
  const std::string report = read();
  size_t at = 0;
  for (const char* part : {"==== orvinctl --simulate doctor\n", "verdict: all is well\n(exit 0)\n",
                           "==== orvinctl --simulate --debug status\n",
                           "orvinctl: command line: orvinctl --simulate --debug status\n",
                           "==== orvinctl --simulate --debug info\n", "] sent a1 version query",
                           "firmware version:    105\n"}) {
    at = report.find(part, at);
    ASSERT_NE(at, std::string::npos) << part << " in:\n" << report;
  }
  EXPECT_EQ(report.find(home + "/"), std::string::npos) << report;
  EXPECT_NE(report.find("orvinctl: library: ~/"), std::string::npos) << report;
  ASSERT_EQ(
      RunTool({"--simulate", "doctor", "--report", file, "--with-private"}, "", env).exit_code, 0);
  EXPECT_NE(read().find("orvinctl: library: " + home + "/"), std::string::npos);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
