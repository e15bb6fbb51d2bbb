// SPDX-License-Identifier: MIT
// JSON files as other programs write them (a byte order mark, CR LF, UTF-16)
// and file names in any script, read and written through the forms' file
// functions.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/file_io.h"
#include "forms/text_encoding.h"
#include "forms/utf8_paths.h"

namespace orvin::test {
namespace {

namespace fs = std::filesystem;

// Feeds the JSON reader files made byte by byte and expects one decoded string from all the
// encodings. The helpers build the raw bytes, the fixture writes them unchanged into a directory
// made for the test, and the forms' functions read them back. Broken input must give an exact
// message or position. The last test passes paths as UTF-8 strings through write, read and rename,
// and checks the results with the filesystem library.
std::string ByteString(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// "{"n":"Ω😀"}" in UTF-16 with its byte order mark.
std::string Utf16(bool big_endian, const std::vector<uint16_t>& units) {
  std::string s = big_endian ? ByteString({0xFE, 0xFF}) : ByteString({0xFF, 0xFE});
  for (uint16_t u : units) {
    // Splitting by shift and mask makes the result independent of the host's byte order: 0x03A9
    // gives 03 A9 for big-endian and A9 03 for little-endian.
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    s += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return s;
}

// The emoji U+1F600 lies above 0xFFFF, so it takes two units: less 0x10000 it is 0xF600, whose
// upper ten bits give 0xD83D and lower ten 0xDE00.
const std::vector<uint16_t> kUnits = {'{',    '"',    'n',    '"', ':', '"',
                                      0x03A9, 0xD83D, 0xDE00, '"', '}'};

class FileEncodingTest : public testing::Test {
 protected:
  void SetUp() override {
    // The clock's tick count in the name keeps runs from sharing a directory, which matters
    // because the last test counts its entries.
    dir_ = fs::temp_directory_path() /
           ("orvin_encoding_" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps CR LF and the zero bytes of UTF-16 as given. The unnamed stream closes at
    // the end of the statement, so the file is complete before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

TEST_F(FileEncodingTest, ReadsUtf8WithOrWithoutMarkCrLfAndUtf16WithMark) {
  const std::string want = "\xCE\xA9\xF0\x9F\x98\x80";  // Ω😀
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"plain", "{\"n\":\"" + want + "\"}"},
      {"mark", ByteString({0xEF, 0xBB, 0xBF}) + "{\"n\":\"" + want + "\"}"},
      {"crlf", "{\r\n  \"n\": \"" + want + "\"\r\n}\r\n"},
      {"utf16le", Utf16(false, kUnits)},
      {"utf16be", Utf16(true, kUnits)},
  };
  for (const auto& c : cases) {
    // Catching inside the loop ties an exception to its case and lets the remaining cases run.
    try {
      EXPECT_EQ(forms::ReadJsonFileCapped(Write(std::string(c.name) + ".json", c.bytes)).at("n"),
                want)
          << c.name;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.name << ": " << e.what();
    }
  }
}

TEST_F(FileEncodingTest, AKeyOneObjectHoldsTwiceIsRefusedWithItsLine) {
  const struct {
    const char* name;
    std::string text;
    const char* key;  // nullptr: the file is read
    int line;
  } cases[] = {
      {"top level", "{\n  \"reportRate\": 500,\n  \"lighting\": {},\n  \"reportRate\": 1000\n}\n",
       "reportRate", 4},
      {"nested", "{\"buttons\": [\n {\"button\": 1},\n {\"button\": 2,\n  \"button\": 3}]}",
       "button", 4},
      {"written with an escape", "{\"a\": 1, \"\\u0061\": 2}", "a", 1},
      {"keys of sibling objects", "{\"x\": {\"a\": 1}, \"y\": {\"a\": 1}, \"z\": [{\"a\": 1}]}",
       nullptr, 0},
      {"a key's text as a value", "{\"a\": \"a\", \"b\": [\"a\", \"a\"], \"c\": \"{\\\"a\\\"\"}",
       nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("twice.json", c.text);
    try {
      forms::ReadJsonFileCapped(path);
      EXPECT_EQ(c.key, nullptr) << "read";
    } catch (const forms::FileError& e) {
      ASSERT_NE(c.key, nullptr) << e.what();
      EXPECT_EQ(e.kind(), forms::FileError::Kind::kNotJson);
      EXPECT_EQ(std::string(e.what()),
                path + ": has the key \"" + c.key + "\" twice in one object (again at line " +
                    std::to_string(c.line) +
                    "); which one is meant is not clear, so the file is not used");
    }
  }
}

TEST_F(FileEncodingTest, BrokenUtf16IsNamedNotGuessed) {
  std::string text, error;
  EXPECT_FALSE(forms::JsonTextAsUtf8({0xFF, 0xFE, '{', 0, '}'}, &text, &error));
  EXPECT_EQ(error, "is UTF-16 text with an odd number of bytes");
  EXPECT_FALSE(forms::JsonTextAsUtf8({0xFF, 0xFE, '"', 0, 0x3D, 0xD8, '"', 0}, &text, &error));
  EXPECT_EQ(error, "is UTF-16 text with an unpaired surrogate at byte 4");
  // Without its mark, in either order of bytes.
  EXPECT_FALSE(forms::JsonTextAsUtf8({'{', 0, '}', 0}, &text, &error));
  EXPECT_EQ(error,
            "is UTF-16 text (little-endian) without a byte order mark; save it as UTF-8, or as "
            "UTF-16 with a byte order mark");
  EXPECT_FALSE(forms::JsonTextAsUtf8({0, '{', 0, '}'}, &text, &error));
  EXPECT_NE(error.find("(big-endian) without a byte order mark"), std::string::npos) << error;
  // A line count for an error after CR LF lines counts the lines once.
  const std::string file = Write("crlf-broken.json", "{\r\n\"a\": 1,\r\n\"b\": ]\r\n}");
  try {
    forms::ReadJsonFileCapped(file);
    ADD_FAILURE() << "read";
  } catch (const forms::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("at line 3 column 6"), std::string::npos) << e.what();
  }
}

// Each name written, found under exactly that name, and read back.
TEST_F(FileEncodingTest, FileNamesInAnyScript) {
  for (const char* name : {"\xCE\xA9mega.json",              // Ωmega
                           "\xD0\x9F\xD1\x80\xD0\xBE.json",  // Про
                           "\xE6\x97\xA5\xE6\x9C\xAC.json",  // 日本
                           "\xF0\x9F\x90\xAD.json"}) {       // 🐭
    // The forms' functions take the path as UTF-8, so it is built with u8path and u8string, not
    // with the platform's narrow encoding.
    const std::string path = (dir_ / fs::u8path(name)).u8string();
    forms::WriteTextFile(path, "{\"ok\": true}\n");
    EXPECT_TRUE(fs::is_regular_file(dir_ / fs::u8path(name))) << name;
    EXPECT_EQ(forms::ReadJsonFileCapped(path).at("ok"), true) << name;
    const std::string renamed = path + ".old";
    EXPECT_TRUE(forms::RenameLocalFile(path, renamed)) << name;
    EXPECT_TRUE(fs::exists(forms::LocalPath(renamed))) << name;
  }
  // Four names, each renamed once, leave four entries. A temporary file or an original left beside
  // its renamed copy would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

}  // namespace
}  // namespace orvin::test
