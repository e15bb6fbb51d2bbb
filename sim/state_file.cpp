// SPDX-License-Identifier: MIT
#include "sim/state_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "device/platform.h"
#include "forms/safe_file.h"
#include "forms/utf8_paths.h"
#include "sim/profile_store.h"
#include "sim/settings_model.h"
#include "sim/sim_mouse.h"

namespace orvin::sim {
namespace {

constexpr const char* kMagic = "orvin simulated mouse";
constexpr size_t kBlockBytes = 1024;
constexpr size_t kLongestInputReport = 64;
// Far more than any real file holds (3 images, 3 x 18 blocks); a larger
// file is not one of ours.
constexpr std::uint64_t kLargestFile = 4u << 20;

// The file is read and written by the C library's and the system's own
// calls (forms/utf8_paths.h, forms/safe_file.h), and its text is built and
// split by hand: iostreams and std::filesystem would be most of the
// simulated library's size on Windows.

// The words of a line, split at white space.
std::vector<std::string> Words(const std::string& line) {
  static const char kSpace[] = " \t\n\v\f\r";
  std::vector<std::string> words;
  size_t at = line.find_first_not_of(kSpace);
  while (at != std::string::npos) {
    const size_t end = line.find_first_of(kSpace, at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? end : line.find_first_not_of(kSpace, end);
  }
  return words;
}

// High digit first: the byte 0x3a becomes the characters 3 and a.
std::string Hex(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out(2 * n, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 0xF];
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads what Hex writes, and upper-case digits as well. An odd number of digits is refused. After
// a false return the contents of out are not usable, so callers parse into a local vector first.
bool Unhex(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2 != 0) return false;
  out->assign(text.size() / 2, 0);
  for (size_t i = 0; i < out->size(); ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    (*out)[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

// A decimal (or, with base 16, hexadecimal) number in [0, max], the whole
// word; at most 10 digits, so it never overflows.
bool Number(const std::string& word, unsigned long max, unsigned long* out, int base = 10) {
  // Ten hex digits are 40 bits, which fit unsigned long long. A sign is refused as a non-digit
  // further down, so "+5" and "-1" both fail.
  if (word.empty() || word.size() > 10) return false;
  unsigned long long v = 0;
  for (char c : word) {
    const int digit = base == 10 ? (c >= '0' && c <= '9' ? c - '0' : -1) : HexDigit(c);
    if (digit < 0) return false;
    // For "1f" in base 16, v goes 1, then 1 * 16 + 15 = 31.
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  // The limit is tested on the wide value, before the cast, and out is written only on success.
  if (v > max) return false;
  *out = static_cast<unsigned long>(v);
  return true;
}

// These words are the ones ParseLine accepts on a mode line, so both have to change together.
const char* ModeName(SimMouse::Mode mode) {
  switch (mode) {
    case SimMouse::Mode::kApplication: return "application";
    case SimMouse::Mode::kBootLoader: return "boot-loader";
    case SimMouse::Mode::kAbsent: break;
  }
  return "absent";
}

// Everything a file holds, parsed before any of it reaches the mouse.
struct Parsed {
  SettingsModel::Kept kept;
  // A file may leave lines out, and the default then stands: without a mode line the mouse comes
  // up in application mode.
  SimMouse::Mode mode = SimMouse::Mode::kApplication;
  // A second line for the same key overwrites the first here and in blocks, whereas each input
  // line adds one more report.
  std::map<uint8_t, ProfileStore::Image> images;
  std::map<ProfileStore::BlockKey, ProfileStore::Block> blocks;
  std::deque<std::vector<uint8_t>> input;
  SimMouse::Faults faults;
};

bool ParseLine(const std::string& line, Parsed* p, std::string* why) {
  const std::vector<std::string> w = Words(line);
  if (w.empty()) return true;  // white space only
  const std::string& key = w[0];
  unsigned long a = 0, b = 0;
  const auto bad = [&](const char* what) {
    *why = std::string("a bad ") + what + " line";
    return false;
  };
  const auto words = [&](size_t n) { return w.size() == n; };
  if (key == "firmware" || key == "boot-loader") {
    if (!words(2) || !Number(w[1], 0xFFFF, &a, 16)) return bad(key.c_str());
    (key == "firmware" ? p->kept.firmware_version : p->kept.boot_loader_version) =
        static_cast<uint16_t>(a);
  } else if (key == "active-profile" || key == "profile-count") {
    if (!words(2) || !Number(w[1], 0xFF, &a)) return bad(key.c_str());
    (key == "active-profile" ? p->kept.active_profile : p->kept.profile_count) =
        static_cast<uint8_t>(a);
  } else if (key == "leds") {
    if (!words(2) || (w[1] != "on" && w[1] != "off")) return bad("leds");
    p->kept.led_on = w[1] == "on";
  } else if (key == "mode") {
    if (!words(2)) return bad("mode");
    if (w[1] == "application") {
      p->mode = SimMouse::Mode::kApplication;
    } else if (w[1] == "boot-loader") {
      p->mode = SimMouse::Mode::kBootLoader;
    } else if (w[1] == "absent") {
      p->mode = SimMouse::Mode::kAbsent;
    } else {
      return bad("mode");
    }
  } else if (key == "angle-snapping") {
    if (!words(3) || !Number(w[1], SettingsModel::kProfiles, &a) || a < 1 ||
        !Number(w[2], 0xFF, &b)) {
      return bad("angle-snapping");
    }
    p->kept.angle_snapping[a - 1] = static_cast<uint8_t>(b);
  } else if (key == "image") {
    std::vector<uint8_t> bytes;
    if (!words(3) || !Number(w[1], 0xFF, &a) || !Unhex(w[2], &bytes) ||
        bytes.size() != kBlockBytes) {
      return bad("image");
    }
    std::copy(bytes.begin(), bytes.end(), p->images[static_cast<uint8_t>(a)].begin());
  } else if (key == "block") {
    std::vector<uint8_t> bytes;
    if (!words(4) || !Number(w[1], 0xFF, &a) || !Number(w[2], 0xFF, &b) || !Unhex(w[3], &bytes) ||
        bytes.size() != kBlockBytes) {
      return bad("block");
    }
    ProfileStore::Block& block = p->blocks[{static_cast<uint8_t>(a), static_cast<uint8_t>(b)}];
    std::copy(bytes.begin(), bytes.end(), block.begin());
  } else if (key == "input") {
    std::vector<uint8_t> bytes;
    if (!words(2) || !Unhex(w[1], &bytes) || bytes.empty() || bytes.size() > kLongestInputReport) {
      return bad("input");
    }
    p->input.push_back(std::move(bytes));
  } else if (key == "refuse") {
    if (!words(2) || !Number(w[1], 1u << 20, &a)) return bad("refuse");
    p->faults.refuse = static_cast<int>(a);
  } else if (key == "unresponsive") {
    if (!words(2) || !Number(w[1], 1, &a)) return bad("unresponsive");
    p->faults.unresponsive = a == 1;
  } else if (key == "fail-transfers") {
    if (!words(3) || !Number(w[1], 1u << 20, &a) || !Number(w[2], 0xFFFFFFFFul, &b)) {
      return bad("fail-transfers");
    }
    p->faults.fail_sets = static_cast<int>(a);
    p->faults.fail_set_error = static_cast<uint32_t>(b);
  } else {
    *why = "an unknown line \"" + key + "\"";
    return false;
  }
  return true;
}

}  // namespace

std::string SerializeState(const SimMouse& mouse_in) {
  // The accessors take the mouse's lock; the models' accessors are const
  // through the mouse only by name.
  SimMouse& mouse = const_cast<SimMouse&>(mouse_in);
  std::lock_guard<std::recursive_mutex> lock(mouse.mutex());
  const SettingsModel::Kept kept = mouse.settings().kept();
  const SimMouse::Faults faults = mouse.faults();
  std::string out;
  const auto line = [&out](std::initializer_list<std::string> words) {
    bool first = true;
    for (const std::string& word : words) {
      if (!first) out += ' ';
      out += word;
      first = false;
    }
    out += '\n';
  };
  const auto number = [](long long value) { return std::to_string(value); };
  char word[16];
  line({kMagic});
  line({"version", number(kStateFormatVersion)});
  std::snprintf(word, sizeof word, "%04x", kept.firmware_version);
  line({"firmware", word});
  std::snprintf(word, sizeof word, "%04x", kept.boot_loader_version);
  line({"boot-loader", word});
  line({"active-profile", number(kept.active_profile)});
  line({"profile-count", number(kept.profile_count)});
  line({"leds", kept.led_on ? "on" : "off"});
  line({"mode", ModeName(mouse.SettledMode())});
  for (int p = 0; p < SettingsModel::kProfiles; ++p) {
    line({"angle-snapping", number(p + 1), number(kept.angle_snapping[p])});
  }
  for (const auto& [profile, image] : mouse.profiles().images()) {
    line({"image", number(profile), Hex(image.data(), image.size())});
  }
  for (const auto& [key, block] : mouse.profiles().blocks()) {
    line({"block", number(key.first), number(key.second), Hex(block.data(), block.size())});
  }
  for (const std::vector<uint8_t>& report : mouse.PendingInput()) {
    line({"input", Hex(report.data(), report.size())});
  }
  line({"refuse", number(faults.refuse)});
  line({"unresponsive", faults.unresponsive ? "1" : "0"});
  line({"fail-transfers", number(faults.fail_sets), number(faults.fail_set_error)});
  line({"end"});
  return out;
}

LoadResult DeserializeState(SimMouse& mouse, const std::string& text, std::string* why) {
  size_t at = 0;
  std::string line;
  // A line without its end of line, and without the CR of a file passed
  // through an editor that ends lines with CR LF.
  const auto next_line = [&text, &at, &line] {
    if (at >= text.size()) return false;
    const size_t end = text.find('\n', at);
    line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  if (!next_line() || line != kMagic) {
    *why = "it is not a simulated mouse's state";
    return LoadResult::kDamaged;
  }
  unsigned long version = 0;
  if (!next_line() || line.rfind("version ", 0) != 0 ||
      !Number(line.substr(8), 1u << 20, &version) || version < 1) {
    *why = "its format version is unreadable";
    return LoadResult::kDamaged;
  }
  if (version > static_cast<unsigned long>(kStateFormatVersion)) {
    *why = "it was written in format version " + std::to_string(version) +
           " by a newer orvin (this one reads version " + std::to_string(kStateFormatVersion) + ")";
    return LoadResult::kNewer;
  }
  Parsed parsed;
  bool ended = false;
  int number = 2;
  while (next_line()) {
    ++number;
    const bool blank = line.find_first_not_of(" \t\v\f") == std::string::npos;
    if (ended) {
      if (blank) continue;
      *why = "line " + std::to_string(number) + " follows the end";
      return LoadResult::kDamaged;
    }
    if (line == "end") {
      ended = true;
      continue;
    }
    std::string what;
    if (!ParseLine(line, &parsed, &what)) {
      *why = "line " + std::to_string(number) + " is " + what;
      return LoadResult::kDamaged;
    }
  }
  if (!ended) {
    *why = "it is cut short (no end line)";
    return LoadResult::kDamaged;
  }

  // The mode first: plugging in again clears a hang, which the faults
  // below may bring back.
  if (mouse.SettledMode() != parsed.mode || mouse.mode() != parsed.mode) mouse.Plug(parsed.mode);
  mouse.settings().Restore(parsed.kept);
  mouse.profiles().Restore(std::move(parsed.images), std::move(parsed.blocks));
  mouse.RestoreInput(std::move(parsed.input));
  mouse.RestoreFaults(parsed.faults);
  return LoadResult::kLoaded;
}

// One change of the mouse: under a state file's lock when it begins one,
// nested (and without the hooks again) when it is part of a rollback.
void ResetToFactoryFresh(SimMouse& mouse) {
  {
    SimMouse::ChangeScope change(&mouse);
    mouse.settings().Reset();
    mouse.profiles().Reset();
    // The boot loader's model is left alone: it keeps nothing a user sees,
    // and an update still running on another thread must find its
    // scheduled return in place.
    mouse.ScriptStatuses({});
    mouse.ScriptGetFailures({});
    mouse.FailNextGets(0, 0);
    mouse.RestoreFaults(SimMouse::Faults{});
    mouse.RestoreInput({});
    // A mouse already in application mode stays plugged in: a host's open
    // link to it keeps working.
    if (mouse.mode() != SimMouse::Mode::kApplication) mouse.Plug(SimMouse::Mode::kApplication);
    mouse.NoteChange();
  }
  mouse.DeliverUnlessInCommand();
}

// ---- the file ---------------------------------------------------------------

namespace {

// Reads the whole state file into *text; false when it is not there
// (*missing), cannot be read or is far too large (*why says so).
bool ReadStateText(const std::string& file, std::string* text, std::string* why, bool* missing) {
  *missing = false;
  std::uint64_t size = 0;
  const forms::LocalFileType type = forms::LocalFileStatus(file, &size);
  if (type == forms::LocalFileType::kNotFound || type == forms::LocalFileType::kUnknown) {
    *missing = true;
    return false;
  }
  if (type != forms::LocalFileType::kRegular) {
    // A folder or a device has no size to read (and a pipe is not waited
    // on).
    const std::errc error = type == forms::LocalFileType::kDirectory ? std::errc::is_a_directory
                                                                     : std::errc::not_supported;
    *why = "it cannot be read (" + std::make_error_code(error).message() + ")";
    return false;
  }
  if (size > kLargestFile) {
    *why = "it is far too large";
    return false;
  }
  std::FILE* in = forms::OpenLocalFile(file, "rb");
  if (in == nullptr) {
    *why = "it cannot be read";
    return false;
  }
  std::string read;
  char chunk[16384];
  size_t n = 0;
  // At most one byte past the largest: a file that grew since is refused
  // as well.
  while (read.size() <= kLargestFile && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
    read.append(chunk, n);
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    *why = "it cannot be read";
    return false;
  }
  if (read.size() > kLargestFile) {
    *why = "it is far too large";
    return false;
  }
  *text = std::move(read);
  return true;
}

}  // namespace

StateFile::~StateFile() {
  mouse_.SetChangeHook(nullptr);
  mouse_.SetChangeScopeHooks(nullptr, nullptr);
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  CloseLock();
}

std::string StateFile::path() const {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  return path_;
}

std::string StateFile::message() const {
  // The message has a lock of its own, so reading it does not wait for a save in progress under
  // the mouse's lock. Where both are held, the mouse's lock is taken first.
  std::lock_guard<std::mutex> lock(message_mutex_);
  return message_;
}

void StateFile::Say(std::string text) {
  std::lock_guard<std::mutex> l(message_mutex_);
  message_ = std::move(text);
}

// The lock is a file of its own beside the state, path + ".lock": the state
// file itself is replaced by every write, and a lock on a replaced file
// would lock nothing.
bool StateFile::TakeLock() {
  if (locked_) return true;
  const std::string file = path_ + ".lock";
  forms::MakeLocalFolders(file);
#ifdef _WIN32
  if (lock_handle_ == INVALID_HANDLE_VALUE) {
    std::wstring wide;
    if (!forms::LocalWidePath(file, &wide)) return false;
    lock_handle_ = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock_handle_ == INVALID_HANDLE_VALUE) return false;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(lock_handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
    return false;
#else
  if (lock_fd_ < 0) {
    lock_fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    // A folder this user may only read: the lock of a file that exists
    // still works for reading.
    if (lock_fd_ < 0) lock_fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock_fd_ < 0) return false;
  }
  while (::flock(lock_fd_, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
#endif
  locked_ = true;
  return true;
}

void StateFile::ReleaseLock() {
  if (!locked_) return;
#ifdef _WIN32
  OVERLAPPED whole{};
  UnlockFileEx(lock_handle_, 0, MAXDWORD, MAXDWORD, &whole);
#else
  ::flock(lock_fd_, LOCK_UN);
#endif
  locked_ = false;
}

void StateFile::CloseLock() {
  ReleaseLock();
#ifdef _WIN32
  if (lock_handle_ != INVALID_HANDLE_VALUE) CloseHandle(lock_handle_);
  lock_handle_ = INVALID_HANDLE_VALUE;
#else
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
#endif
}

// A change begins: the file is locked and, when another process wrote it
// since this one last read or wrote it, read again. The lock is the
// change's own only when it was not held already (Use holds it while it
// reads, and what it loads plugs the mouse).
void StateFile::BeginChange() {
  if (!writing_ || path_.empty()) return;
  change_locked_ = !locked_ && TakeLock();
  std::string text, why;
  bool missing = false;
  if (!ReadStateText(path_, &text, &why, &missing) || text == disk_text_) return;
  if (DeserializeState(mouse_, text, &why) == LoadResult::kLoaded) {
    disk_text_ = std::move(text);
    disk_state_ = SerializeState(mouse_);
  }
}

// The change is written (Save, run by the mouse just before) and ends.
void StateFile::EndChange() {
  if (change_locked_) ReleaseLock();
  change_locked_ = false;
}

// The mouse's lock is held only to switch what is followed: loading plugs
// the mouse, which may deliver device changes to a listener, and that
// must not happen under the mouse's lock.
bool StateFile::Use(const std::string& path) {
  Say("");
  {
    std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
    // Nothing is written while the file's state is being loaded.
    writing_ = false;
    CloseLock();
    path_ = path;
    disk_text_.clear();
    disk_state_.clear();
    if (path.empty()) {
      mouse_.SetChangeHook(nullptr);
      mouse_.SetChangeScopeHooks(nullptr, nullptr);
      return true;
    }
    mouse_.SetChangeHook([this] { return Save(); });
    mouse_.SetChangeScopeHooks([this] { BeginChange(); }, [this] { EndChange(); });
  }

  bool ok = true;
  std::string text, why;
  bool missing = false;
  // Read under the file's lock: a writer in another process is not seen
  // half-way, nor moved aside as damaged while it writes.
  {
    std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
    TakeLock();
  }
  bool read = ReadStateText(path, &text, &why, &missing);
  // An empty file holds no state yet (one just made for the mouse): it is
  // used as a new one.
  if (read && text.empty()) {
    read = false;
    missing = true;
  }
  LoadResult result = read ? DeserializeState(mouse_, text, &why)
                           : (missing ? LoadResult::kLoaded : LoadResult::kDamaged);
  // Only a file that starts as the mouse's state does is the mouse's own to
  // move aside when it is damaged. Anything else named as the state file (a
  // directory, another program's file, a device) is left as it is and not
  // written: the mouse starts fresh and keeps its state nowhere.
  const bool ours = read && text.compare(0, std::strlen(kMagic), kMagic) == 0 &&
                    (text.size() == std::strlen(kMagic) || text[std::strlen(kMagic)] == '\n' ||
                     text[std::strlen(kMagic)] == '\r');
  if (result == LoadResult::kDamaged && !ours) {
    ResetToFactoryFresh(mouse_);
    Say("the simulated mouse's state file " + path + " is not a state file of the simulated " +
        "mouse" + (why.empty() ? std::string() : " (" + why + ")") +
        "; the mouse starts fresh, and that file is left as it is and not written");
    std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
    CloseLock();
    mouse_.SetChangeHook(nullptr);
    mouse_.SetChangeScopeHooks(nullptr, nullptr);
    path_.clear();
    return false;
  }
  if (result == LoadResult::kNewer) {
    ResetToFactoryFresh(mouse_);
    Say("the simulated mouse's state file " + path + " cannot be used: " + why +
        "; the mouse starts fresh and the file is left as it is");
    // Follows nothing: the newer state is not overwritten.
    std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
    CloseLock();
    mouse_.SetChangeHook(nullptr);
    mouse_.SetChangeScopeHooks(nullptr, nullptr);
    path_.clear();
    return false;
  }
  if (result == LoadResult::kDamaged) {
    ResetToFactoryFresh(mouse_);
    const std::string aside = path + ".damaged";
    const bool moved = forms::RenameLocalFile(path, aside);
    Say("the simulated mouse's state file " + path + " is damaged: " + why +
        "; the mouse starts fresh" +
        (moved ? "; the file was kept as " + aside
               : std::string(" (the file could not be moved aside)")));
    ok = false;
    text.clear();
  }
  {
    std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
    // What the file holds now: a read writes nothing, only a change does.
    disk_text_ = read && result == LoadResult::kLoaded ? text : std::string();
    disk_state_ = SerializeState(mouse_);
    writing_ = true;
    ReleaseLock();
  }
  return ok && message().empty();
}

// Runs when a change ends, under the mouse's lock and the file's (taken
// when the change began), and writes the state: a temporary file, synced,
// renamed over the old one, the folder synced. A write that fails puts the
// mouse back as the file holds it, still under both locks: the mouse
// nests what that takes inside the change and runs no hook again, so
// nothing is locked twice and no device change is handed out under the
// locks. A change made outside any change (none of the mouse's own) takes
// the file's lock for the write alone.
bool StateFile::Save() {
  std::lock_guard<std::recursive_mutex> lock(mouse_.mutex());
  if (!writing_ || path_.empty()) return true;
  std::string text = SerializeState(mouse_);
  if (text == disk_state_) return true;
  const bool own_lock = !locked_ && TakeLock();
  std::string why;
  const bool written = WriteState(text, &why);
  if (written) {
    disk_text_ = text;
    disk_state_ = std::move(text);
    Say("");
  } else {
    Say("the simulated mouse's state could not be written to " + path_ + ": " + why);
    RollBack();
  }
  if (own_lock) ReleaseLock();
  return written;
}

// The change is not kept: the mouse goes back to what the file holds.
void StateFile::RollBack() {
  std::string ignored;
  if (disk_text_.empty() || DeserializeState(mouse_, disk_text_, &ignored) != LoadResult::kLoaded) {
    if (disk_state_.empty() ||
        DeserializeState(mouse_, disk_state_, &ignored) != LoadResult::kLoaded) {
      ResetToFactoryFresh(mouse_);
    }
  }
}

bool StateFile::WriteState(const std::string& text, std::string* why) {
  forms::MakeLocalFolders(path_);
  forms::WriteFailure failure;
  if (forms::WriteFileSafely(path_, text, &failure)) return true;
  *why = failure.reason;
  return false;
}

}  // namespace orvin::sim
