// SPDX-License-Identifier: MIT
// The rules as data: the glob, the matcher as a table of rule, window or
// process and the profile that applies, and the file's checks with the
// line they name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "autoprofile/rules.h"
#include "forms/file_io.h"

namespace orvin::autoprofile {
namespace {

TEST(RulesGlob, MatchesAsAShellDoes) {
  struct Case {
    const char* pattern;
    const char* text;
    bool fold;
    bool match;
  } cases[] = {
      {"steam", "steam", false, true},
      {"steam", "Steam", false, false},
      {"steam", "Steam", true, true},
      {"steam_app_*", "steam_app_570", false, true},
      {"steam_app_*", "steam_ap", false, false},
      {"*", "", false, true},
      {"?", "", false, false},
      {"game?.exe", "game2.exe", false, true},
      {"*/bin/*", "/usr/bin/game", false, true},  // '*' crosses '/'
      {"*.[ch]", "main.c", false, true},
      {"*.[!ch]", "main.c", false, false},
      {"[a-c]x", "bx", false, true},
      {"[A-C]x", "bx", true, true},
      {"a\\*b", "a*b", false, true},
      {"a\\*b", "axb", false, false},
      {"a[b", "a[b", false, true},  // a set that never closes is a '['
      {"*a*a*a*", "aaaa", false, true},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlobMatch(c.pattern, c.text, c.fold), c.match) << c.pattern << " / " << c.text;
  }
}

TEST(RulesMatcher, FirstMatchingRuleOrTheDefault) {
  Rules rules;
  rules.default_profile = 2;
  rules.rules = {
      {MatchKind::kTitle, "*YouTube*", 3, 0},
      {MatchKind::kWindowClass, "steam_app_*", 1, 4},
      {MatchKind::kExecutable, "/opt/games/*", 3, 0},
      {MatchKind::kExecutable, "blender", 1, 0},
      {MatchKind::kProcess, "obs", 3, 2},
  };
  Window browser{1,           "firefox",
                 "Navigator", "Cats - YouTube - Mozilla Firefox",
                 10,          "/usr/lib/firefox/firefox"};
  Window steam{2, "steam_app_570", "steam_app_570", "Dota 2", 11, "/home/u/.steam/dota2"};
  Window opt{3, "Game", "game", "A game", 12, "/opt/games/bin/game"};
  Window blender{4, "Blender", "blender", "untitled", 13, "/usr/bin/blender"};
  Window editor{5, "Code", "code", "main.cpp", 14, "/usr/bin/code"};
  Window no_exe{6, "Blender", "blender", "untitled", 0, ""};  // another user's window
  const std::vector<Process> none;
  const std::vector<Process> obs = {{99, "obs", "/usr/bin/obs"}};
  const std::vector<Process> obs_by_name = {{99, "obs", ""}};  // exe not readable
  struct Case {
    const char* what;
    const Window* window;
    const std::vector<Process>* processes;
    int rule;
    int profile;
    int stage;
  } cases[] = {
      {"a title glob, without case", &browser, &none, 0, 3, 0},
      {"a window class glob, with its stage", &steam, &none, 1, 1, 4},
      {"an executable by its path", &opt, &none, 2, 3, 0},
      {"an executable by its file name", &blender, &none, 3, 1, 0},
      {"nothing matches: the default", &editor, &none, -1, 2, 0},
      {"no window known: the default", nullptr, &none, -1, 2, 0},
      {"a program running behind the window", &editor, &obs, 4, 3, 2},
      {"a running program known by its name only", nullptr, &obs_by_name, 4, 3, 2},
      {"an earlier window rule wins over a process rule", &steam, &obs, 1, 1, 4},
      {"an executable rule needs the executable", &no_exe, &none, -1, 2, 0},
  };
  for (const Case& c : cases) {
    const Decision d = Decide(rules, c.window, *c.processes);
    EXPECT_EQ(d.rule, c.rule) << c.what;
    EXPECT_EQ(d.profile, c.profile) << c.what;
    EXPECT_EQ(d.stage, c.stage) << c.what;
  }
}

TEST(RulesMatcher, ClassMatchesEitherPartOfWmClass) {
  const Rule rule{MatchKind::kWindowClass, "navigator", 2, 0};
  Window w;
  w.instance = "Navigator";
  w.window_class = "firefox";
  EXPECT_TRUE(RuleMatches(rule, &w, {}));
  w.instance.clear();
  EXPECT_FALSE(RuleMatches(rule, &w, {}));
}

TEST(RulesFile, ReadsWhatItWrites) {
  Rules rules;
  rules.default_profile = 3;
  rules.settle_ms = 120;
  rules.rules = {{MatchKind::kProcess, "obs", 2, 5}, {MatchKind::kTitle, "*", 1, 0}};
  const Rules back = ParseRules(RulesToJson(rules).dump(2), "rules.json");
  ASSERT_EQ(back.rules.size(), 2u);
  EXPECT_EQ(back.default_profile, 3);
  EXPECT_EQ(back.settle_ms, 120);
  EXPECT_EQ(back.rules[0].kind, MatchKind::kProcess);
  EXPECT_EQ(back.rules[0].stage, 5);
  EXPECT_EQ(back.rules[1].pattern, "*");
  EXPECT_EQ(back.rules[1].stage, 0);
  EXPECT_TRUE(back.HasProcessRules());
}

TEST(RulesFile, RefusesABrokenFileNamingItsLine) {
  struct Case {
    const char* text;
    int line;
    const char* reason;
  } cases[] = {
      {"{\n  \"rules\": [\n    {\"match\": \"class\",}\n  ]\n}\n", 3, "is not valid JSON"},
      {"{\n  \"rules\": [\n    {\"match\": \"class\", \"pattern\": \"a\", \"profile\": 1},\n"
       "    {\"match\": \"class\", \"pattern\": \"b\",\n     \"profile\": 4}\n  ]\n}\n",
       5, "rules[1].profile: must be 1 to 3 (got 4)"},
      {"{\n  \"rules\": [\n    {\"match\": \"window\", \"pattern\": \"a\", \"profile\": 1}\n  ]\n}",
       3, "rules[0].match: must be \"executable\", \"class\", \"title\" or \"process\""},
      {"{\n  \"rules\": [\n    {\"pattern\": \"a\", \"profile\": 1}\n  ]\n}", 3,
       "rules[0]: a rule needs \"match\""},
      {"{\n  \"rules\": [\n    {\"match\": \"title\", \"pattern\": \"\", \"profile\": 1}\n]}", 3,
       "rules[0].pattern: must be a text that is not empty"},
      {"{\n  \"rules\": [\n    {\"match\": \"title\", \"pattern\": \"a\", \"profile\": 1,\n"
       "     \"stage\": 7}\n]}",
       4, "rules[0].stage: must be 1 to 6 (got 7)"},
      {"{\n  \"rules\": [\n    {\"match\": \"title\", \"pattern\": \"a\", \"profile\": 1.5}\n]}", 3,
       "rules[0].profile: must be a whole number 1 to 3 (got 1.5)"},
      {"{\"defaultProfile\": 1,\n \"settleMs\": 60000}", 2, "settleMs: must be 0 to 10000"},
      {"{\"formatVersion\": 2}", 1, "formatVersion: 2 is newer"},
      {"{\n\"rule\": []}", 2, "rule: is not a field of a rules file"},
      {"[]", 0, "a rules file is one JSON object"},
  };
  for (const Case& c : cases) {
    try {
      ParseRules(c.text, "rules.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const RulesError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
      if (c.line > 0) {
        EXPECT_NE(std::string(e.what()).find("rules.json: line " + std::to_string(c.line) + ": "),
                  std::string::npos)
            << e.what();
      }
    }
  }
}

TEST(RulesFile, WritesAtomicallyAndRefusesWhatItCannotRead) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "rules-write" / "orvin";
  const std::string path = (dir / "rules.json").string();
  // No file: no rules, the default profile 1.
  const Json empty = ReadRulesDocument(path);
  EXPECT_TRUE(RulesFromJson(empty).rules.empty());
  Json doc = empty;
  doc["rules"].push_back(RuleToJson({MatchKind::kWindowClass, "game", 2, 0}));
  doc["note"] = "mine";  // not a field of the file: refused, nothing written
  EXPECT_THROW(WriteRulesDocument(path, doc), RulesError);
  EXPECT_FALSE(std::filesystem::exists(path));
  doc.erase("note");
  WriteRulesDocument(path, doc);  // makes the folder
  EXPECT_EQ(RulesFromJson(ReadRulesDocument(path)).rules.at(0).pattern, "game");
  {
    std::ofstream broken(path, std::ios::trunc);
    broken << "{\"rules\": [\n  {\"match\": 5}\n]}\n";
  }
  try {
    ReadRulesDocument(path);
    ADD_FAILURE() << "a broken file was read";
  } catch (const RulesError& e) {
    EXPECT_EQ(e.line(), 2);
  }
}

}  // namespace
}  // namespace orvin::autoprofile
