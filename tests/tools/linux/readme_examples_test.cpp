// SPDX-License-Identifier: MIT
// The orvinctl examples of the README and of the pages under docs/ are the
// tool's real output: every "$ " line of their code blocks runs in a shell,
// in an empty directory shared by the whole page (so that a file one
// example writes, and the simulated mouse's state, are there for the next),
// and prints exactly the lines that follow it. A "..." line stands for any number of lines.
// A sample for the simulated mouse that is not written so (a line of a
// code block naming --simulate outside an example and not a synopsis,
// which writes its options in brackets) must be in the short
// list of those that cannot run here, with the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#if defined(ORVINCTL_PATH) && defined(ORVIN_SOURCE_DIR)

namespace orvin::test {
namespace {

struct Example {
  int line = 0;  // in the page
  std::string command;
  std::vector<std::string> output;
};

// The samples that name the simulated mouse and are not run, each with why.
struct SampleNotRun {
  const char* page;
  const char* starts;  // the sample line's start
  const char* reason;
};
constexpr SampleNotRun kNotRun[] = {
    {"README.md", "./scripts/setup.sh && ./build/tools/orvinctl --simulate status",
     "installs packages and builds the tree first; the suite runs in that build"},
    {"docs/app.md", "./build/app/orvin-config --simulate",
     "opens a window and waits for its user; the app's own tests drive it offscreen"},
};

const SampleNotRun* FindNotRun(const std::string& page, const std::string& line) {
  for (const SampleNotRun& n : kNotRun) {
    if (page == n.page && line.rfind(n.starts, 0) == 0) return &n;
  }
  return nullptr;
}

struct DocSamples {
  std::vector<Example> examples;
  std::vector<std::pair<int, std::string>> simulated_not_run;  // line, text
};

DocSamples ReadDocSamples(const std::string& path) {
  std::ifstream in(path);
  DocSamples page;
  std::string line;
  bool in_block = false;
  bool in_example = false;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block;
      in_example = false;
    } else if (in_block && line.rfind("$ ", 0) == 0) {
      page.examples.push_back({number, line.substr(2), {}});
      in_example = true;
    } else if (in_example) {
      page.examples.back().output.push_back(line);
    } else if (in_block && line.find("--simulate") != std::string::npos &&
               line.find("[--simulate") == std::string::npos) {  // a synopsis brackets it
      page.simulated_not_run.emplace_back(number, line);
    }
  }
  return page;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

bool IsDots(const std::string& line) { return line.find_first_not_of(' ') == line.find("..."); }

// expected[i..] against actual[j..], "..." matching any run of lines.
bool Matches(const std::vector<std::string>& expected, size_t i,
             const std::vector<std::string>& actual, size_t j) {
  if (i == expected.size()) return j == actual.size();
  if (IsDots(expected[i]) && expected[i].find_first_not_of(". ") == std::string::npos) {
    for (size_t k = j; k <= actual.size(); ++k) {
      if (Matches(expected, i + 1, actual, k)) return true;
    }
    return false;
  }
  return j < actual.size() && expected[i] == actual[j] && Matches(expected, i + 1, actual, j + 1);
}

std::string RunInShell(const std::string& dir, const std::string& command) {
  const std::string tools = std::filesystem::path(ORVINCTL_PATH).parent_path().string();
  // One simulated mouse per page, kept in the page's directory as a user's
  // would be kept in their state folder: an example sees what the ones
  // before it set. The configuration and runtime folders are the page's
  // too (orvinctl rules edits a file there).
  const std::string shell = "cd '" + dir + "' && PATH='" + tools + "':\"$PATH\" && unset " +
                            "ORVIN_SIM_STATE && export XDG_STATE_HOME='" + dir +
                            "/state' XDG_CONFIG_HOME='" + dir + "/config' XDG_RUNTIME_DIR='" + dir +
                            "/run' && { " + command + "; } 2>&1";
  FILE* pipe = popen(shell.c_str(), "r");
  if (pipe == nullptr) return "(could not run)";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

// README.md and every Markdown page under docs/, in name order.
std::vector<std::string> Pages() {
  std::vector<std::string> pages;
  for (const auto& entry : std::filesystem::directory_iterator(ORVIN_SOURCE_DIR "/docs")) {
    if (entry.path().extension() != ".md") continue;
    pages.push_back("docs/" + entry.path().filename().string());
  }
  std::sort(pages.begin(), pages.end());
  pages.insert(pages.begin(), "README.md");
  return pages;
}

TEST(ReadmeExamples, AreTheToolsRealOutput) {
  size_t total = 0;
  std::vector<const SampleNotRun*> listed_and_seen;
  for (const std::string& page : Pages()) {
    const DocSamples samples = ReadDocSamples(ORVIN_SOURCE_DIR "/" + page);
    for (const auto& [line, text] : samples.simulated_not_run) {
      const SampleNotRun* listed = FindNotRun(page, text);
      EXPECT_NE(listed, nullptr)
          << page << ":" << line << ": " << text
          << "\nnames the simulated mouse but is not run: write it as \"$ \" with the lines it "
             "prints, or list it among the samples that cannot run here, with the reason";
      if (listed != nullptr) listed_and_seen.push_back(listed);
    }
    const std::vector<Example>& examples = samples.examples;
    if (examples.empty()) continue;
    total += examples.size();
    const std::string dir = ::testing::TempDir() + "orvin_readme_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    for (const Example& e : examples) {
      const std::string out = RunInShell(dir, e.command);
      EXPECT_TRUE(Matches(e.output, 0, Lines(out), 0))
          << page << ":" << e.line << ": $ " << e.command << "\nprints:\n"
          << out;
    }
    std::filesystem::remove_all(dir);
  }
  // The orvinctl page's examples alone are more than this.
  EXPECT_GE(total, 20u);
  // The list names only samples that are still there.
  for (const SampleNotRun& n : kNotRun) {
    EXPECT_NE(std::find(listed_and_seen.begin(), listed_and_seen.end(), &n), listed_and_seen.end())
        << n.page << " no longer holds \"" << n.starts << "\": take it off the list";
  }
}

}  // namespace
}  // namespace orvin::test

#endif
