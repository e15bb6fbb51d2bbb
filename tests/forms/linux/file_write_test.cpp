// SPDX-License-Identifier: MIT
// Safe file writes: a write that fails half-way leaves the old file byte
// for byte as it was, and standard output that cannot be written is an
// error, not a success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forms/file_io.h"

namespace orvin::test {
namespace {

namespace fs = std::filesystem;

// Forces writes to fail using the system's own means, a file size limit and a full device, then
// looks at what is left on disk. The fixture gives each test a folder named after the process and
// the test, with one target path in it. Counting the folder's entries shows whether a write left
// anything extra behind. The limit, the signal handling and standard output belong to the whole
// process, so the tests save them first and put them back before checking the outcome.
class FileWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("orvin_write_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers are reused, so a folder from an earlier run could still be here and upset
    // the file count.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    target_ = (folder_ / "backup.json").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t FilesInFolder() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }

  fs::path folder_;
  std::string target_;
};

TEST_F(FileWriteTest, AWriteThatFailsHalfWayLeavesTheOldFileIntact) {
  const std::string yesterday = "{\"formatVersion\": 1, \"profiles\": [\"yesterday\"]}\n";
  forms::WriteTextFile(target_, yesterday);
  ASSERT_EQ(Read(target_), yesterday);

  // The system lets no file grow past 4 KiB: the new text's write fails
  // after its first 4096 bytes.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {
  }, previous{};
  // Going past the size limit raises SIGXFSZ, which by default ends the process. Once it is
  // ignored, the write call returns an error instead.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit small = saved;
  // Lowering the soft limit alone leaves the hard limit in place, so the old value can be restored
  // without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool failed = false;
  try {
    forms::WriteTextFile(target_, std::string(64 * 1024, 'x'));
  } catch (const forms::FileError& e) {
    failed = true;
    EXPECT_EQ(e.kind(), forms::FileError::Kind::kIo);
    // The message must carry the path the caller gave, not that of a temporary file.
    EXPECT_NE(std::string(e.what()).find(target_ + ": cannot be written: "), std::string::npos)
        << e.what();
  }
  // Restored ahead of the checks, since the limit would also apply to files written by later tests
  // or by the test runner.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_TRUE(failed);
  EXPECT_EQ(Read(target_), yesterday);
  EXPECT_EQ(FilesInFolder(), 1u) << "the temporary file was left behind";
}

TEST_F(FileWriteTest, AReplacedFileKeepsItsPermissionsAndALinkStaysALink) {
  forms::WriteTextFile(target_, "old");
  ASSERT_EQ(chmod(target_.c_str(), 0640), 0);
  const std::string link = (folder_ / "latest.json").string();
  fs::create_symlink("backup.json", link);
  forms::WriteTextFile(link, "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target_), "new");
  struct stat st {};
  ASSERT_EQ(stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesInFolder(), 2u);
  // A link to a file not there yet: the file is made where the link
  // points, beside the link for a relative one, and the link stays.
  const std::string ahead = (folder_ / "next.json").string();
  fs::create_symlink("sub/made.json", ahead);
  fs::create_directories(folder_ / "sub");
  forms::WriteTextFile(ahead, "made");
  EXPECT_TRUE(fs::is_symlink(ahead));
  EXPECT_EQ(Read((folder_ / "sub" / "made.json").string()), "made");
}

TEST_F(FileWriteTest, ALinkPlantedAtATemporaryNameIsNotFollowed) {
  // Links at the names a temporary file could have had (the old fixed
  // pattern, and ours with this PID) point at a file of someone else's.
  const std::string victim = (folder_ / "victim").string();
  { std::ofstream(victim) << "untouched"; }
  const std::string pid = std::to_string(getpid());
  for (const std::string& name : std::vector<std::string>{
           "backup.json.tmp" + pid, ".backup.json.tmp-0-0", ".backup.json.orvin-tmp." + pid}) {
    fs::create_symlink(victim, folder_ / name);
  }
  forms::WriteTextFile(target_, "new");
  EXPECT_EQ(Read(target_), "new");
  EXPECT_EQ(Read(victim), "untouched");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target_)));
}

// A PID that ran and ended: a child made and waited for.
std::string DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  EXPECT_GT(child, 0);
  EXPECT_EQ(waitpid(child, nullptr, 0), child);
  return std::to_string(child);
}

TEST_F(FileWriteTest, TemporariesOfWritersThatNoLongerRunAreRemoved) {
  enum class Kind { kFile, kFolder, kLink };
  struct Case {
    std::string name;
    Kind kind;
    bool removed;
  };
  const std::string dead = DeadPid(), dead2 = DeadPid(), dead3 = DeadPid();
  const std::string own = std::to_string(getpid());
  const Case cases[] = {
      {".backup.json.orvin-tmp." + dead + ".0123456789abcdef", Kind::kFile, true},
      // PID 1 runs: its temporary is being written.
      {".other.json.orvin-tmp.1.fedcba9876543210", Kind::kFile, false},
      // Not of the pattern: a file of the user's own.
      {".backup.json.orvin-tmp.notes", Kind::kFile, false},
      // Earlier versions' temporary of this very file, its writer gone.
      {"backup.json.tmp" + dead, Kind::kFile, true},
      {"backup.json.tmp1", Kind::kFile, false},       // its writer runs
      {"backup.json.tmp" + own, Kind::kFile, false},  // this process's
      {"other.json.tmp" + dead, Kind::kFile, false},  // not the file written
      {"backup.json.tmp" + dead + "x", Kind::kFile, false},
      {"backup.json.tmp", Kind::kFile, false},
      {"backup.json.tmp0" + dead, Kind::kFile, false},
      {"backup.json.tmp" + dead2, Kind::kFolder, false},  // only regular files
      {"backup.json.tmp" + dead3, Kind::kLink, false},
  };
  const std::string victim = (folder_ / "victim").string();
  { std::ofstream(victim) << "untouched"; }
  for (const Case& c : cases) {
    switch (c.kind) {
      case Kind::kFile: std::ofstream(folder_ / c.name) << "partial"; break;
      case Kind::kFolder: fs::create_directory(folder_ / c.name); break;
      case Kind::kLink: fs::create_symlink(victim, folder_ / c.name); break;
    }
  }
  forms::WriteTextFile(target_, "new");
  EXPECT_EQ(Read(target_), "new");
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(fs::symlink_status(folder_ / c.name)), !c.removed) << c.name;
  }
  EXPECT_EQ(Read(victim), "untouched");
}

TEST_F(FileWriteTest, AFullStandardOutputIsAWriteError) {
  // Text still buffered here would otherwise be flushed into the full device and lost.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  // Linux fails writes to this device with "no space left", which stands in for a full disk behind
  // standard output.
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ASSERT_EQ(dup2(full, STDOUT_FILENO), STDOUT_FILENO);
  bool failed = false;
  try {
    forms::WriteTextFile("-", "{\"formatVersion\": 1}\n");
  } catch (const forms::FileError& e) {
    // The outcome is kept in a flag and checked later, because a failure message printed now would
    // go to the full device.
    failed = e.path() == "standard output";
  }
  // A failed write sets the stream's error flag, which stays set until cleared, even after the
  // descriptor is restored.
  std::clearerr(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(full);
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace orvin::test
