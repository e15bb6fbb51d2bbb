// SPDX-License-Identifier: MIT
// orvinctl's side of the shared argument table (tests/cases/arguments.json,
// which the Python module's tests read too): every range case of every
// command family, and every numeric argument given every number form.
// Decimal digits are read as decimal, leading zeros included; any other
// text is refused in one wording, and nothing reaches the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/tool_run.h"

#ifdef ORVINCTL_PATH

namespace orvin::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json Table() {
  std::ifstream in(ORVIN_SOURCE_DIR "/tests/cases/arguments.json");
  return json::parse(in);
}

std::string Text(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string Format(std::string text, const std::map<std::string, std::string>& fields) {
  for (const auto& f : fields) {
    const std::string mark = "{" + f.first + "}";
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, mark.size(), f.second);
  }
  return text;
}

// A placeholder of the table's argument lists: {name}, {name?word} (the
// word when the value is true) or {name:kind} (a file or a text of the
// value's size).
struct Placeholder {
  size_t at = 0, size = 0;       // where it starts in the word, and its length
  std::string name, mark, word;  // mark: "", "?" or ":"
};

// The first placeholder in text at or after `from`.
bool FindPlaceholder(const std::string& text, size_t from, Placeholder* p) {
  const auto run = [&text](size_t i, bool (*in)(char)) {
    while (i < text.size() && in(text[i])) ++i;
    return i;
  };
  for (size_t open; (open = text.find('{', from)) != std::string::npos; from = open + 1) {
    const size_t name_end =
        run(open + 1, [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
    if (name_end == open + 1 || name_end == text.size()) continue;
    size_t end = name_end;
    std::string mark, word;
    if (text[end] == '?' || text[end] == ':') {
      const size_t word_end = run(end + 1, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      });
      if (word_end == end + 1) continue;
      mark = text.substr(end, 1);
      word = text.substr(end + 1, word_end - end - 1);
      end = word_end;
    }
    if (end == text.size() || text[end] != '}') continue;
    *p = {open, end + 1 - open, text.substr(open + 1, name_end - open - 1), mark, word};
    return true;
  }
  return false;
}

// The family's argument list with values put in; `texts` gives some
// arguments as literal text instead. Files named by {arg:file} are made
// in folder.
std::vector<std::string> Arguments(const json& family, const json& values,
                                   const std::map<std::string, std::string>& texts,
                                   const fs::path& folder,
                                   std::map<std::string, std::string>* names) {
  std::vector<std::string> args = {"--simulate", "--json"};
  for (const json& item : family["cli"]) {
    const std::string word = item;
    std::string out;
    Placeholder m;
    size_t done = 0;
    bool drop = false;
    while (FindPlaceholder(word, done, &m)) {
      out += word.substr(done, m.at - done);
      const std::string& arg = m.name;
      const json& value = values[arg];
      if (m.mark == "?") {
        if (value.get<bool>())
          out += m.word;
        else
          drop = m.size == word.size();
      } else if (m.mark == ":" && m.word == "file") {
        const fs::path file = folder / (arg + ".bin");
        std::ofstream(file, std::ios::binary) << std::string(value.get<size_t>(), '\0');
        out += file.string();
        (*names)[arg] = file.string();
      } else if (m.mark == ":" && m.word == "text") {
        out += std::string(value.get<size_t>(), 'a');
      } else {
        auto literal = texts.find(arg);
        out += literal != texts.end() ? literal->second : Text(value);
      }
      done = m.at + m.size;
    }
    out += word.substr(done);
    if (!drop) args.push_back(out);
  }
  return args;
}

// The command a family's line names: its words up to the first argument
// ("set rate", "performance"), with which every refusal starts.
std::string Command(const json& family) {
  std::string path;
  for (const json& item : family["cli"]) {
    const std::string word = item;
    if (word.find('{') != std::string::npos || word[0] == '-') break;
    path += (path.empty() ? "" : " ") + word;
  }
  return path;
}

// A refusal under --json: the message on standard error, then the same
// as one JSON line with the exit code and the command. Returns the text
// before the JSON line.
std::string TextOfRefusal(const ToolResult& r, const std::string& command) {
  const size_t last = r.err.rfind('\n', r.err.size() >= 2 ? r.err.size() - 2 : 0);
  const std::string text = last == std::string::npos ? "" : r.err.substr(0, last + 1);
  const json line = json::parse(r.err.substr(text.size()), nullptr, false);
  EXPECT_TRUE(line.is_object()) << r.err;
  if (line.is_object()) {
    EXPECT_EQ(line.value("exitCode", 0), r.exit_code) << r.err;
    EXPECT_EQ(line.value("command", ""), command) << r.err;
    EXPECT_EQ("orvinctl: " + line.value("error", "") + "\n", text.substr(0, text.find('\n') + 1))
        << r.err;
  }
  return text;
}

std::string Line(const std::vector<std::string>& args) {
  std::string line = "orvinctl";
  for (const std::string& a : args) line += " '" + a + "'";
  return line;
}

class ArgumentsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("orvin_arguments_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(ArgumentsTable, EveryRangeCaseOfEveryFamily) {
  const json table = Table();
  for (const json& family : table["families"]) {
    for (const json& c : family["cases"]) {
      if (c.contains("hosts") && !std::count(c["hosts"].begin(), c["hosts"].end(), "cli")) continue;
      json values = family["valid"];
      for (auto it = c["args"].begin(); it != c["args"].end(); ++it) values[it.key()] = it.value();
      std::map<std::string, std::string> files;
      const std::vector<std::string> args = Arguments(family, values, {}, folder_, &files);
      SCOPED_TRACE(Line(args));
      const ToolResult r = RunTool(args, "", kFreshSimState);
      if (!c.contains("refused")) {
        EXPECT_EQ(r.exit_code, 0) << r.err;
        continue;
      }
      const std::string refused = c["refused"];
      const json& argument = family["arguments"][refused];
      json message = c.contains("message")          ? c["message"]
                     : argument.contains("message") ? argument["message"]
                                                    : table["message"];
      if (message.is_object()) message = message["cli"];
      const std::string name =
          files.count(refused) ? files[refused] : argument["cli"].get<std::string>();
      const std::string expected =
          Format(message, {{"name", name},
                           {"allowed", c.value("allowed", argument["allowed"].get<std::string>())},
                           {"got", Text(values[refused])}});
      EXPECT_EQ(r.exit_code, 2) << r.out;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(TextOfRefusal(r, Command(family)),
                "orvinctl: " + Command(family) + ": " + expected + "\n");
    }
  }
}

bool Holds(const json& doc, uint64_t value) {
  if (doc.is_number_integer()) return doc.get<int64_t>() == static_cast<int64_t>(value);
  if (doc.is_structured()) {
    for (const json& item : doc) {
      if (Holds(item, value)) return true;
    }
  }
  return false;
}

TEST_F(ArgumentsTable, EveryNumericArgumentReadsEveryNumberFormTheSameWay) {
  const json table = Table();
  struct Run {
    std::vector<std::string> args;
    json number;
    std::string name;     // the argument's name for orvinctl
    std::string command;  // the command, which the refusal names
    bool alone;           // the argument is a word of its own
    ToolResult result;
  };
  std::vector<Run> runs;
  for (const json& family : table["families"]) {
    for (auto arg = family["arguments"].begin(); arg != family["arguments"].end(); ++arg) {
      // Only arguments given as a plain number ({x}, not {size:file}).
      bool plain = false, alone = false;
      for (const json& item : family["cli"]) {
        const std::string word = item;
        plain = plain || word.find("{" + arg.key() + "}") != std::string::npos;
        alone = alone || word == "{" + arg.key() + "}";
      }
      if (!plain) continue;
      for (const json& number : table["numbers"]) {
        std::map<std::string, std::string> files;
        runs.push_back(
            {Arguments(family, family["valid"], {{arg.key(), number["text"]}}, folder_, &files),
             number,
             arg.value()["cli"],
             Command(family),
             alone,
             {}});
      }
    }
  }
  ASSERT_GT(runs.size(), 200u);
  // A few at a time: each run is a process of its own. Under
  // ThreadSanitizer one by one: the runs were started with fork, which it
  // does not follow from a second thread; started with posix_spawn now,
  // they have not been tried at once there.
#if defined(__SANITIZE_THREAD__)
  constexpr size_t kAtOnce = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  constexpr size_t kAtOnce = 1;
#else
  constexpr size_t kAtOnce = 4;
#endif
#else
  constexpr size_t kAtOnce = 4;
#endif
  for (size_t first = 0; kAtOnce == 1 && first < runs.size(); ++first) {
    runs[first].result = RunTool(runs[first].args, "", kFreshSimState);
  }
  for (size_t first = 0; kAtOnce > 1 && first < runs.size(); first += kAtOnce) {
    std::vector<std::future<ToolResult>> running;
    for (size_t i = first; i < std::min(first + kAtOnce, runs.size()); ++i) {
      running.push_back(std::async(
          std::launch::async, [&runs, i] { return RunTool(runs[i].args, "", kFreshSimState); }));
    }
    for (size_t i = first; i < first + running.size(); ++i)
      runs[i].result = running[i - first].get();
  }
  for (const Run& run : runs) {
    const std::string text = run.number["text"];
    const ToolResult& r = run.result;
    SCOPED_TRACE(Line(run.args));
    if (run.number.contains("value")) {
      const uint64_t value = run.number["value"];
      if (r.exit_code == 0) {
        EXPECT_TRUE(Holds(json::parse(r.out), value)) << r.out;
      } else {
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_NE(TextOfRefusal(r, run.command).find("(got " + std::to_string(value) + ")\n"),
                  std::string::npos)
            << r.err;
      }
      continue;
    }
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_EQ(r.out, "");
    const std::string refusal =
        "orvinctl: " + run.command + ": " +
        Format(table["numberMessage"], {{"name", run.name}, {"text", text}}) + "\n";
    const std::string err = TextOfRefusal(r, run.command);
    if (run.alone) {
      EXPECT_EQ(err, refusal);
    } else {
      // Inside a larger word (3:{x}x{y}) the text that is refused may
      // run on into the rest of the word ("0x10x1600").
      const size_t got = refusal.find("(got '") + 6;
      EXPECT_EQ(err.substr(0, got), refusal.substr(0, got)) << r.err;
    }
  }
}

TEST_F(ArgumentsTable, ALeadingZeroSetsTheDecimalValue) {
  const ToolResult r =
      RunTool({"--simulate", "--json", "set", "response-time", "1", "010"}, "", kFreshSimState);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), json::parse(R"({"profile":1,"buttonResponseTime":10})"));
  const ToolResult text =
      RunTool({"--simulate", "set", "response-time", "1", "010"}, "", kFreshSimState);
  EXPECT_EQ(text.out, "profile 1: button response time set to 10\n");
}

}  // namespace
}  // namespace orvin::test

#endif  // ORVINCTL_PATH
