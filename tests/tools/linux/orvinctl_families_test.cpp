// SPDX-License-Identifier: MIT
// orvinctl as a user meets it: one table per command family of argument
// list, standard input -> exit code, standard output, standard error, run
// against the simulated mouse (or, where stated, with no mouse at all).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/tool_run.h"

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

using Args = std::vector<std::string>;

// Expected text: exact, or only its beginning when it ends with "...".
void ExpectText(const std::string& actual, const std::string& expected, const char* what) {
  // A lone "..." leaves an empty prefix and accepts whatever was printed, while an empty expected
  // text demands that nothing was printed.
  const std::string dots = "...";
  // The size is checked first because the subtraction below is unsigned and would wrap around for
  // a text shorter than three characters.
  if (expected.size() >= dots.size() &&
      expected.compare(expected.size() - dots.size(), dots.size(), dots) == 0) {
    const std::string prefix = expected.substr(0, expected.size() - dots.size());
    // Both sides are cut to the same length. substr accepts a length beyond the end, so output
    // that is too short shows up as a mismatch and not as an exception.
    EXPECT_EQ(actual.substr(0, prefix.size()), prefix) << what << ":\n" << actual;
  } else {
    EXPECT_EQ(actual, expected) << what;
  }
}

// One row of a table, filled by position: arguments, exit code, stdout, stderr, then standard
// input and environment. The last two may be left out, but a row that sets the environment has to
// give the input before it, if only as an empty string.
struct Case {
  Args args;
  int exit_code;
  std::string out;
  std::string err;
  std::string input = "";
  std::vector<std::string> env = {};
};

// Runs each row as a separate process, and the tables rely on no row changing the simulated mouse
// for the next: SettingsAndSlots sets profile 1 to 500 Hz, and a later row still expects 1000 for
// the same profile.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string line;
    // The joined line is only a label for failure messages and is not quoted; RunTool gets the
    // arguments as a list.
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE("orvinctl" + line);
    const ToolResult r = RunTool(c.args, c.input, c.env);
    // Expectations, not assertions, so one wrong row does not hide the results of the rows after
    // it.
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    ExpectText(r.out, c.out, "stdout");
    ExpectText(r.err, c.err, "stderr");
  }
}

#ifdef ORVIN_INCOMPLETE_HIDAPI_DIR
// No usable hidapi: no mouse can be found.
const std::vector<std::string> kNoMouse = {"LD_LIBRARY_PATH=" ORVIN_INCOMPLETE_HIDAPI_DIR};
#endif

TEST(OrvinctlFamilies, ParserMessagesAndExitCodes) {
  RunCases({
      {{"--version"}, 0, "orvinctl 0.50 (orvin_dll version 50)\n", ""},
      {{}, 2, "...", "orvinctl: a command is required (commands: ..."},
      {{"frobnicate"}, 2, "", "orvinctl: unknown command 'frobnicate' (commands: ..."},
      {{"--simulate", "set", "foo", "1", "2"},
       2,
       "",
       "orvinctl: set: unknown command 'foo' (commands: rate, response-time, lod, "
       "angle-snapping)\norvinctl: see 'orvinctl set --help'\n"},
      {{"profile"}, 2, "", "orvinctl: profile needs a command (commands: ..."},
      {{"--simulate", "set", "rate", "1", "abc"},
       2,
       "",
       "orvinctl: set rate: the report rate must be a whole number written in decimal digits (got "
       "'abc')\n"},
      {{"--simulate", "set", "rate", "1", "0x1f4"},
       2,
       "",
       "orvinctl: set rate: the report rate must be a whole number written in decimal digits (got "
       "'0x1f4')\n"},
      {{"--simulate", "set", "rate", "1", "99999999999999999999"},
       2,
       "",
       "orvinctl: set rate: the report rate must be a whole number written in decimal digits (got "
       "'99999999999999999999')\n"},
      {{"--simulate", "set", "rate", "1", "500", "600"},
       2,
       "",
       "orvinctl: set rate: unexpected argument: 600\norvinctl: see 'orvinctl set rate --help'\n"},
      {{"--simulate", "performance", "1", "--rate", "500", "--rate", "250"},
       2,
       "",
       "orvinctl: performance: --rate is given more than once\n"
       "orvinctl: see 'orvinctl performance --help'\n"},
      {{"--simulate", "led", "blue"},
       2,
       "",
       "orvinctl: led: STATE must be on or off (got blue)\norvinctl: see 'orvinctl led --help'\n"},
      {{"--simulate", "set", "rate", "1"},
       2,
       "",
       "orvinctl: set rate: VALUE is required\norvinctl: see 'orvinctl set rate --help'\n"},
      {{"status", "--bogus"},
       2,
       "",
       "orvinctl: status: unexpected argument: --bogus\norvinctl: see 'orvinctl status --help'\n"},
  });

  // The library is loaded at run time: a file that is not there, or one
  // without the simulated controls for --simulate, ends the tool with 3 and
  // a message naming the file (and the missing export).
  RunCases({
      {{"status"},
       3,
       "",
       "orvinctl: cannot load the library /no/such/liborvin_dll.so.0: cannot open shared object "
       "file: No such file or directory (named by ORVIN_DLL)\n",
       "",
       {"ORVIN_DLL=/no/such/liborvin_dll.so.0"}},
      {{"--simulate", "status"},
       3,
       "",
       "orvinctl: " ORVIN_DLL_PATH " (named by ORVIN_DLL): the export Sim_plug is missing (not the "
       "simulated library)\n",
       "",
       {"ORVIN_DLL=" ORVIN_DLL_PATH}},
      {{"--help"}, 0, "orvinctl: configure...", "", {"ORVIN_DLL=/no/such"}},
  });

  // The main help lists the exit codes; every command's help the global
  // options it also takes.
  const ToolResult help = RunTool({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Exit codes:\n  0  done\n  1  the mouse refused, or a transfer or the "
                          "firmware update failed\n  2  bad arguments, or a file whose content is "
                          "wrong (nothing was sent)\n  3  no mouse found, or the library (or, with "
                          "--simulate, the simulated\n     library) could not be loaded; "
                          "ORVIN_DLL names the file to load\n  4  a local file could "
                          "not be read or written\n"),
            std::string::npos)
      << help.out;
  for (const Args& args : {Args{"set", "rate", "--help"}, Args{"profile", "import", "--help"},
                           Args{"watch", "--help"}, Args{"restore", "--help"}}) {
    const ToolResult sub = RunTool(args);
    EXPECT_EQ(sub.exit_code, 0) << args[0];
    EXPECT_NE(sub.out.find("Usage: orvinctl " + args[0]), std::string::npos) << sub.out;
    EXPECT_NE(sub.out.find("Global options (before or after the command):\n  --simulate"),
              std::string::npos)
        << sub.out;
    EXPECT_NE(sub.out.find("  --json "), std::string::npos) << sub.out;
    EXPECT_NE(sub.out.find("  -y,--yes "), std::string::npos) << sub.out;
  }
}

TEST(OrvinctlFamilies, SettingsAndSlots) {
  RunCases({
      {{"--simulate", "set", "rate", "1", "500"}, 0, "profile 1: report rate set to 500 Hz\n", ""},
      {{"--simulate", "set", "rate", "1", "300"},
       2,
       "",
       "orvinctl: set rate: the report rate must be 125, 250, 500 or 1000 (got 300)\n"},
      {{"--simulate", "set", "lod", "4", "0"},
       2,
       "",
       "orvinctl: set lod: PROFILE must be 1 to 3 (got 4)\n"},
      {{"--simulate", "profile", "copy", "1", "4"},
       2,
       "",
       "orvinctl: profile copy: TO must be 1 to 3 (got 4)\n"},
      {{"--simulate", "--json", "info"},
       0,
       "{\"mode\":\"application\",\"firmwareVersion\":105,\"bootLoaderVersion\":102,"
       "\"activeProfile\":1,\"profileCount\":3}\n",
       ""},
      {{"--simulate", "--json", "set", "response-time", "2", "4"},
       0,
       "{\"profile\":2,\"buttonResponseTime\":4}\n",
       ""},
      {{"--simulate", "--json", "performance", "1", "--stage", "2:900x800@102030"},
       0,
       "{\"profile\":1,\"reportRate\":1000,\"buttonResponseTime\":10,\"liftOffDistance\":0,"
       "\"dpi\":{\"stageCount\":6,\"activeStage\":2,\"stages\":[{\"x\":400,\"y\":400,"
       "\"color\":\"ffff00\"},{\"x\":900,\"y\":800,\"color\":\"102030\"},...",
       ""},
      {{"--simulate", "performance", "1", "--stage", "1:400", "--stage", "1:800"},
       2,
       "",
       "orvinctl: performance: --stage 1 is given more than once\n"},
      {{"--simulate", "lighting", "preview", "1",       "--effect", "0",       "--color",
        "010101",     "--color",  "020202",  "--color", "030303",   "--color", "040404",
        "--color",    "050505",   "--color", "060606",  "--color",  "070707",  "--color",
        "080808",     "--color",  "090909",  "--color", "0a0a0a"},
       0,
       "profile 1: lighting effect 0 shown, not saved\n",
       "orvinctl: note: the preview sends only the first 8 colours; the last 2 are not shown\n"},
      // Standard input is no terminal: nobody can answer, not even "y".
      {{"--simulate", "factory-reset"},
       2,
       "",
       "orvinctl: factory-reset: the factory reset asks for confirmation, and standard input is "
       "not a "
       "terminal that could answer; nothing was written. Add --yes to go ahead without the "
       "question\n",
       "y\n"},
      {{"--simulate", "--yes", "factory-reset"}, 0, "mouse reset to its factory settings\n", ""},
#ifdef ORVIN_INCOMPLETE_HIDAPI_DIR
      {{"info"}, 3, "", "orvinctl: no mouse found (vendor 0x3F1C, product 0x2A17)\n", "", kNoMouse},
      {{"set", "rate", "1", "300"},
       2,
       "",
       "orvinctl: set rate: the report rate must be 125, 250, 500 or 1000 (got 300)\n",
       "",
       kNoMouse},
#endif
  });
}

TEST(OrvinctlFamilies, ButtonSetEchoesEveryActionType) {
  const std::string macro =
      TempFile("orvinctl_macro.json", R"({"mode":1,"param":2,"events":[{"kind":18,"key":"A"}]})");
  const std::string events =
      TempFile("orvinctl_events.json", R"([{"kind":17,"key":"F5","value":5}])");
  const std::string e = R"("events":[{"kind":17,"key":"F5","attribute":0,"value":5}])";
  const struct {
    Args action;
    std::string echo;  // the button object, with its profile in front
  } cases[] = {
      {{"key", "F5", "7"}, R"({"button":4,"action":"key","key":"F5","param":7})"},
      {{"mouse", "middle"}, R"({"button":4,"action":"mouse","function":"middle"})"},
      {{"mouse", "20", "300"}, R"({"button":4,"action":"mouse","function":20,"value":300})"},
      {{"media", "volume-up"}, R"({"button":4,"action":"media","function":"volume-up"})"},
      {{"application", "calculator"},
       R"({"button":4,"action":"application","function":"calculator"})"},
      {{"dpi", "set", "1600"}, R"({"button":4,"action":"dpi","function":"set","dpi":1600})"},
      {{"dpi", "3"}, R"({"button":4,"action":"dpi","function":3})"},
      {{"macro", macro},
       R"({"button":4,"action":"macro","mode":1,"param":2,"events":[{"kind":18,"key":"A","attribute":0,"value":0}]})"},
      {{"macro", events}, R"({"button":4,"action":"macro","mode":0,"param":0,)" + e + "}"},
      {{"plain10"}, R"({"button":4,"action":"plain10"})"},
      {{"plain11"}, R"({"button":4,"action":"plain11"})"},
      {{"plain22"}, R"({"button":4,"action":"plain22"})"},
      {{"plain23"}, R"({"button":4,"action":"plain23"})"},
  };
  std::vector<Case> table;
  for (const auto& c : cases) {
    Args args = {"--simulate", "--json", "button", "set", "1", "4"};
    args.insert(args.end(), c.action.begin(), c.action.end());
    table.push_back({args, 0, "{\"profile\":1," + c.echo.substr(1) + "\n", ""});
  }
  // The macro read from standard input, and the echo of what the mouse
  // holds afterwards: the parameter is the one written.
  table.push_back({{"--simulate", "--json", "button", "set", "1", "2", "macro", "-"},
                   0,
                   R"({"profile":1,"button":2,"action":"macro","mode":1,"param":2,...)",
                   "",
                   R"({"mode":1,"param":2,"events":[{"kind":18,"key":"B"}]})"});
  // No host stores a macro that does nothing; nothing is written.
  table.push_back(
      {{"--simulate", "button", "set", "1", "2", "macro", "-"},
       2,
       "",
       "orvinctl: button set: standard input: events: holds no event: a macro of 0 events does "
       "nothing, and the button would be lost without a word; give the macro at "
       "least one event\n",
       R"({"mode":1,"param":2,"events":[]})"});
  // Event kinds by name (down, up) or number; another name is refused.
  const std::string named =
      TempFile("orvinctl_named.json",
               R"([{"kind":"down","key":"A"},{"kind":"up","key":"A"},{"kind":16,"key":"B"}])");
  const std::string unknown = TempFile("orvinctl_press.json", R"([{"kind":"press","key":"A"}])");
  table.push_back({{"--simulate", "--json", "button", "set", "1", "3", "macro", named},
                   0,
                   R"({"profile":1,"button":3,"action":"macro","mode":0,"param":0,"events":[)"
                   R"({"kind":18,"key":"A","attribute":0,"value":0},)"
                   R"({"kind":17,"key":"A","attribute":0,"value":0},)"
                   R"({"kind":16,"key":"B","attribute":0,"value":0}]})"
                   "\n",
                   ""});
  table.push_back({{"--simulate", "button", "set", "1", "3", "macro", unknown},
                   2,
                   "",
                   "orvinctl: button set: " + unknown +
                       ": events[0].kind (event 1): unknown kind \"press\" (down, up, or a number "
                       "0 to 255)\n"});
  // A macro on a button whose events the mouse does not report back is
  // kept, with a note of what a backup of it will lack.
  table.push_back({{"--simulate", "button", "set", "3", "9", "macro", macro},
                   0,
                   "profile 3 button 9 set\n",
                   "orvinctl: note: the mouse keeps this macro, but reports a macro's events for "
                   "buttons 1 to 6 only: a backup or export of profile 3 holds no events for "
                   "button 9, and restoring or importing it is refused until they are listed\n"});
  // A resolution of 0 is the mouse's preset, 400: kept (a file may hold it)
  // and said.
  table.push_back({{"--simulate", "button", "set", "1", "7", "dpi", "set", "0"},
                   0,
                   "profile 1 button 7 set\n",
                   "orvinctl: note: DPI 0 sets the mouse's preset: the button sets 400 and reads "
                   "back as \"dpi set 400\" (another resolution is 1 to 65535)\n"});
  table.push_back(
      {{"--simulate", "lighting", "save", "1", "--effect", "1", "--color", "red", "--color", "zzz"},
       2,
       "",
       "orvinctl: lighting save: --color 2 must be RRGGBB, #RRGGBB or a name such as "
       "red (got 'zzz')\n"});
  table.push_back({{"--simulate", "performance", "1", "--stage", "2:400@zz"},
                   2,
                   "",
                   "orvinctl: performance: the colour of stage 2 must be RRGGBB, #RRGGBB or a "
                   "name such as red (got 'zz')\n"});
  table.push_back({{"--simulate", "button", "set", "1", "19", "mouse", "left"},
                   2,
                   "",
                   "orvinctl: button set: BUTTON must be 1 to 18 (got 19)\n"});
  table.push_back(
      {{"--simulate", "button", "set", "1", "4", "key", "Foo"},
       2,
       "",
       "orvinctl: button set: key: unknown key name \"Foo\" (a name such as \"A\", \"F5\", "
       "\"Enter\", \"LeftCtrl\", or a code such as \"0x7C\")\n"});
  table.push_back({{"--simulate", "button", "launch", "1", "7", "program", "x"},
                   2,
                   "",
                   "orvinctl: button launch: BUTTON must be 1 to 6 (got 7)\n"});
  RunCases(table);
}

TEST(OrvinctlFamilies, ProfileFilesAreCappedAndNamedOnce) {
  namespace fs = std::filesystem;
  const std::string dir = ::testing::TempDir() + "orvinctl_files_" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string exported = dir + "/p1.json";
  ASSERT_EQ(RunTool({"--simulate", "profile", "export", "1", exported}).exit_code, 0);
  std::ifstream in(exported);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(text.rfind("{\n  \"formatVersion\": 1,\n  \"reportRate\": 1000,", 0), 0u) << text;
  nlohmann::json doc = nlohmann::json::parse(text);
  doc["buttons"][3]["key"] = "Foo";
  doc["buttons"][3]["action"] = "key";
  const std::string wrong_key = TempFile("orvinctl_wrong_key.json", doc.dump());
  doc = nlohmann::json::parse(text);
  doc["formatVersion"] = 2;
  const std::string newer = TempFile("orvinctl_newer.json", doc.dump());
  doc = nlohmann::json::parse(text);
  doc["reportRate"] = 500;
  const std::string faster = doc.dump();
  const std::string broken = TempFile("orvinctl_broken.json", "{\n  \"reportRate\": 1000,\n  x\n}");
  const std::string big = dir + "/big.json";
  { std::ofstream(big).put(' '); }
  fs::resize_file(big, 200u * 1024 * 1024);  // sparse: nothing of it is ever read

  RunCases({
      {{"--simulate", "profile", "export", "1", "-"}, 0, text, ""},
      {{"--simulate", "profile", "import", "2", "-"},
       0,
       "profile 2 loaded from standard input\n",
       "",
       text},
      {{"--simulate", "profile", "import", "2", exported},
       0,
       "profile 2 loaded from " + exported + "\n",
       ""},
      {{"--simulate", "profile", "import", "1", dir},
       4,
       "",
       "orvinctl: " + dir + ": is a directory\n"},
      {{"--simulate", "profile", "import", "1", dir + "/none.json"},
       4,
       "",
       "orvinctl: " + dir + "/none.json: does not exist\n"},
      {{"--simulate", "profile", "import", "1", big},
       2,
       "",
       "orvinctl: profile import: " + big + ": is 209715200 bytes; at most 1048576 are read\n"},
      {{"--simulate", "profile", "import", "1", broken},
       2,
       "",
       "orvinctl: profile import: " + broken +
           ": is not valid JSON at line 3 column 3 (syntax error while parsing "
           "object key - invalid literal; last read: '1000,<U+000A>  x'; "
           "expected string literal)\n"},
      {{"--simulate", "profile", "import", "1", "-"},
       2,
       "",
       "orvinctl: profile import: standard input: is not valid JSON at line 1 column 4 (...",
       "[1,"},
      {
          {"--simulate", "profile", "import", "1", wrong_key},
          2,
          "",
          "orvinctl: profile import: " + wrong_key +
              ": buttons[3].key (button 4): unknown key name \"Foo\" (...",
      },
      {{"--simulate", "profile", "import", "1", newer},
       2,
       "",
       "orvinctl: profile import: " + newer +
           ": formatVersion: 2 is newer than the version this program reads (1)\n"},
      {{"--simulate", "profile", "export", "1", dir},
       4,
       "",
       "orvinctl: " + dir + ": is a directory\n"},
      {{"--simulate", "profile", "export", "1", dir + "/no/p.json"},
       4,
       "",
       "orvinctl: " + dir + "/no/p.json: cannot be written: its directory does not exist\n"},
      {{"--simulate", "profile", "diff", "1", exported},
       0,
       "profile 1: the file changes nothing\n",
       ""},
      // As diff does: exit 1 when the file differs.
      {{"--simulate", "profile", "diff", "1", "-"},
       1,
       "profile 1: 1 field differs (mouse -> file)\n  reportRate: 1000 -> 500\n",
       "",
       faster},
      {{"--simulate", "--json", "profile", "diff", "1", "-"},
       1,
       "{\"profile\":1,\"file\":\"-\",\"differs\":true,\"differences\":[{\"field\":\"reportRate\","
       "\"mouse\":1000,"
       "\"file\":500}]}\n",
       "",
       faster},
  });
  if (geteuid() != 0) {  // root reads every file
    const std::string locked = TempFile("orvinctl_locked.json", text);
    fs::permissions(locked, fs::perms::none);
    RunCases({{{"--simulate", "profile", "import", "1", locked},
               4,
               "",
               "orvinctl: " + locked + ": is not readable: permission denied\n"}});
  }
  fs::remove_all(dir);
}

TEST(OrvinctlFamilies, FirmwareUpdate) {
  const std::string image =
      TempFile("orvinctl_fw_2048.bin", std::string(1024, '\x5a') + std::string(1024, '\x01'));
  const std::string empty = TempFile("orvinctl_fw_empty.bin", "");
  const std::string big = TempFile("orvinctl_fw_big.bin", std::string(102401, '\0'));
  const std::string done =
      "firmware updated; the mouse now reports firmware version 110 (was 105)\n";
  RunCases({
      {{"--simulate", "--yes", "firmware", "update", image},
       0,
       "progress 1% (preparing the mouse)\n"
       "progress 1% (preparing the mouse)\n"
       "progress 3% (preparing the mouse)\n"
       "progress 4% (writing the firmware)\n"
       "progress 51% (writing the firmware)\n"
       "progress 99% (writing the firmware)\n"
       "progress 100% (finishing)\n" +
           done,
       ""},
      {{"--simulate", "--yes", "--json", "firmware", "update", "-"},
       0,
       "{\"type\":\"progress\",\"percent\":1,\"stage\":\"preparing\"}\n"
       "{\"type\":\"progress\",\"percent\":1,\"stage\":\"preparing\"}\n"
       "{\"type\":\"progress\",\"percent\":3,\"stage\":\"preparing\"}\n"
       "{\"type\":\"progress\",\"percent\":4,\"stage\":\"writing\"}\n"
       "{\"type\":\"progress\",\"percent\":99,\"stage\":\"writing\"}\n"
       "{\"type\":\"progress\",\"percent\":100,\"stage\":\"finishing\"}\n"
       "{\"type\":\"result\",\"result\":\"updated\",\"firmwareVersion\":110}\n",
       "",
       "\x01\x02\x03"},
      {{"--simulate", "--yes", "firmware", "update", empty},
       2,
       "",
       "orvinctl: firmware update: " + empty +
           ": is empty; an empty image writes no firmware at all (give --force "
           "to send it all the same)\n"},
      {{"--simulate", "--yes", "firmware", "update", "--force", empty}, 0, "...", ""},
      {{"--simulate", "--yes", "firmware", "update", big},
       2,
       "",
       "orvinctl: firmware update: " + big +
           ": is 102401 bytes; a firmware image holds at most 102400 bytes (100 "
           "pages)\n"},
      {{"--simulate", "--yes", "firmware", "update", "/"}, 4, "", "orvinctl: /: is a directory\n"},
      {{"--simulate", "--json", "firmware", "version"}, 0, "{\"firmwareVersion\":105}\n", ""},
#ifdef ORVIN_INCOMPLETE_HIDAPI_DIR
      // Said at once, not after the update thread's search of 48 s.
      {{"--yes", "firmware", "update", image},
       3,
       "",
       "orvinctl: no mouse found, neither in application nor in boot-loader mode\n",
       "",
       kNoMouse},
#endif
  });
}

TEST(OrvinctlFamilies, BackupAndRestore) {
  const std::string file = ::testing::TempDir() + "orvinctl_backup.json";
  RunCases({{{"--simulate", "backup", file},
             0,
             "mouse backed up to " + file + " (3 profiles, firmware version 105)\n",
             ""}});
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["formatVersion"], 1);
  EXPECT_EQ(doc["profiles"].size(), 3u);
  doc["activeProfile"] = 3;
  doc["profiles"][1]["dpi"]["stages"][0]["x"] = 450;
  const std::string changed = doc.dump();
  doc["profiles"][2]["lighting"]["colors"] = nlohmann::json::array();
  const std::string wrong = doc.dump();

  RunCases({
      {{"--simulate", "restore", "--dry-run", file},
       0,
       "the mouse: the file changes nothing\nnothing written (--dry-run)\n",
       ""},
      {{"--simulate", "restore", "--dry-run", "-"},
       0,
       "the mouse: 2 fields differ (mouse -> file)\n"
       "  activeProfile: 1 -> 3\n"
       "  profile 2, dpi stage 1: x: 400 -> 450\n"
       "nothing written (--dry-run)\n",
       "",
       changed},
      {{"--simulate", "--json", "restore", "--dry-run", "-"},
       0,
       "{\"result\":\"dry-run\",\"differences\":[{\"field\":\"activeProfile\",\"mouse\":1,"
       "\"file\":3},{\"field\":\"profiles[1].dpi.stages[0].x\",\"mouse\":400,\"file\":450}]}\n",
       "",
       changed},
      {{"--simulate", "restore", "-"},
       0,
       "writing profile 1\nwriting profile 2\nwriting profile 3\nselecting profile 3\n"
       "reading the mouse back\n"
       "mouse restored from standard input; reading it back shows every field as in the file\n",
       "",
       changed},
      {{"--simulate", "--json", "restore", "-"},
       0,
       "{\"result\":\"restored\",\"differences\":[]}\n",
       "",
       changed},
      {{"--simulate", "restore", "-"},
       2,
       "",
       "orvinctl: restore: standard input: profiles[2].lighting.colors (profile 3): must be a list "
       "of 13 "
       "colours\n",
       wrong},
      {{"--simulate", "restore", "-"},
       2,
       "",
       "orvinctl: restore: standard input: formatVersion: unknown version \"one\" (this program "
       "reads 1)\n",
       R"({"formatVersion":"one"})"},
#ifdef ORVIN_INCOMPLETE_HIDAPI_DIR
      {{"restore", file},
       3,
       "",
       "orvinctl: no mouse found (vendor 0x3F1C, product 0x2A17)\n",
       "",
       kNoMouse},
      {{"restore", "-"},
       2,
       "",
       "orvinctl: restore: standard input: profiles[2].lighting.colors (profile 3): must be a list "
       "of 13 "
       "colours\n",
       wrong,
       kNoMouse},
#endif
  });
  std::remove(file.c_str());
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
