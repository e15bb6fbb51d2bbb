// SPDX-License-Identifier: MIT
#include "forms/profile_json.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "forms/values.h"
#include "hosts/library.h"

namespace orvin::forms {

namespace {

// ---- names --------------------------------------------------------------

struct Named {
  // Each table below pairs the number in a device record with the word used for it in JSON. Table
  // names must be lower case, because NumberOf lowers the text it looks up but not the table's
  // entry.
  int number;
  const char* name;
};

// Host action types.
constexpr Named kActions[] = {
    {10, "plain10"}, {11, "plain11"}, {16, "key"},   {17, "macro"},   {18, "application"},
    {19, "mouse"},   {20, "dpi"},     {21, "media"}, {22, "plain22"}, {23, "plain23"},
};
// ButtonToJson and ButtonFromJson switch on these. The plain types in kActions have no constant
// here: they fall to the default case and carry no fields besides the action.
constexpr int kKey = ACTION_KEY, kMacro = ACTION_MACRO, kApplication = ACTION_APPLICATION,
              kMouse = ACTION_MOUSE, kDpi = ACTION_DPI, kMedia = ACTION_MEDIA;

// Function numbers by action type, named after what they send.
constexpr Named kApplicationFunctions[] = {
    {0, "email"},        {1, "calculator"},  {2, "local-browser"}, {3, "web-browser"},
    {4, "web-home"},     {5, "web-refresh"}, {7, "web-stop"},      {8, "web-back"},
    {9, "web-forward"},  {16, "web-search"}, {17, "home-key"},     {35, "run-program"},
    {36, "run-browser"},
};
constexpr int kRunProgram = APP_RUN_PROGRAM, kRunBrowser = APP_RUN_BROWSER;
constexpr Named kMouseFunctions[] = {
    {1, "left"}, {2, "right"}, {4, "middle"}, {8, "button4"}, {16, "button5"},
};
// The mouse function that takes a number beside it. It has no word in kMouseFunctions, so it is
// written as a bare number with a "value" field next to it.
constexpr int kMouseWithValue = MOUSE_VALUE_FUNCTION;
constexpr Named kDpiFunctions[] = {{10, "set"}};
constexpr int kDpiSet = DPI_SET;
constexpr Named kMediaFunctions[] = {
    {1, "media-player"}, {2, "play-pause"}, {3, "next-track"}, {4, "previous-track"},
    {5, "stop"},         {6, "mute"},       {7, "volume-up"},  {8, "volume-down"},
};

// Returns nullptr for a number that has no name, which lets callers fall back to printing the
// number. The pointer is to a string literal and needs no freeing.
template <size_t N>
const char* NameOf(const Named (&table)[N], int number) {
  for (const Named& n : table) {
    if (n.number == number) return n.name;
  }
  return nullptr;
}

// Ignores the case of the text given: "Play-Pause" is lowered to "play-pause" and gives 2 from
// kMediaFunctions. Text that is not in the table, digits included, gives nullopt.
template <size_t N>
std::optional<int> NumberOf(const Named (&table)[N], const std::string& name) {
  const std::string wanted = LowerCase(name);
  for (const Named& n : table) {
    if (wanted == n.name) return n.number;
  }
  return std::nullopt;
}

// Joins a table's names for refusal messages, so that a name added to a table shows up there by
// itself: the mouse table gives "left, right, middle, button4, button5".
template <size_t N>
std::string NameList(const Named (&table)[N]) {
  std::string out;
  for (const Named& n : table) out += (out.empty() ? "" : ", ") + std::string(n.name);
  return out;
}

// Virtual-key codes by name. Letters and digits are named by themselves.
struct KeyNamed {
  // The name is spelled as KeyName prints it, in mixed case; KeyFromName lowers both sides before
  // it compares.
  uint16_t vk;
  const char* name;
};
// Holds the codes outside the ranges that KeyName computes. An entry for a code inside one of
// those ranges would not be reached by KeyName, which tests the ranges first.
constexpr KeyNamed kKeyNames[] = {
    {0x03, "Cancel"},
    {0x08, "Backspace"},
    {0x09, "Tab"},
    {0x0D, "Enter"},
    {0x10, "Shift"},
    {0x11, "Ctrl"},
    {0x12, "Alt"},
    {0x13, "Pause"},
    {0x14, "CapsLock"},
    {0x1B, "Escape"},
    {0x20, "Space"},
    {0x21, "PageUp"},
    {0x22, "PageDown"},
    {0x23, "End"},
    {0x24, "Home"},
    {0x25, "Left"},
    {0x26, "Up"},
    {0x27, "Right"},
    {0x28, "Down"},
    {0x2C, "PrintScreen"},
    {0x2D, "Insert"},
    {0x2E, "Delete"},
    {0x5B, "LeftWin"},
    {0x5C, "RightWin"},
    {0x5D, "Menu"},
    {0x6A, "NumpadMultiply"},
    {0x6B, "NumpadAdd"},
    {0x6C, "NumpadSeparator"},
    {0x6D, "NumpadSubtract"},
    {0x6E, "NumpadDecimal"},
    {0x6F, "NumpadDivide"},
    {0x90, "NumLock"},
    {0x91, "ScrollLock"},
    {0xA0, "LeftShift"},
    {0xA1, "RightShift"},
    {0xA2, "LeftCtrl"},
    {0xA3, "RightCtrl"},
    {0xA4, "LeftAlt"},
    {0xA5, "RightAlt"},
    {0xAE, "VolumeDown"},
    {0xAF, "VolumeUp"},
    {0xBA, "Semicolon"},
    {0xBB, "Equals"},
    {0xBC, "Comma"},
    {0xBD, "Minus"},
    {0xBE, "Period"},
    {0xBF, "Slash"},
    {0xC0, "Grave"},
    {0xDB, "LeftBracket"},
    {0xDC, "Backslash"},
    {0xDD, "RightBracket"},
    {0xDE, "Apostrophe"},
};
// For digits and letters the virtual-key code equals the ASCII code of the character (0x41 is
// 'A'), which KeyName and KeyFromName both rely on.
constexpr uint16_t kVkDigit0 = 0x30, kVkDigit9 = 0x39, kVkA = 0x41, kVkZ = 0x5A;
constexpr uint16_t kVkNumpad0 = 0x60, kVkNumpad9 = 0x69, kVkF1 = 0x70, kVkF24 = 0x87;

// Lower-case hex, padded with zeros to at least the given digits; a wider value is printed in
// full. Hex(10, 2) is "0a" and Hex(0x1234, 2) is "1234".
std::string Hex(unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", digits, value);
  return buf;
}

// Reads an unsigned decimal number, or a hex one after "0x". Signs, spaces and any other stray
// character give nullopt. A leading zero does not mean octal: "010" is 10. A bare "0x" stays in
// base 10 and fails at the 'x'.
std::optional<long long> ParseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  int base = 10;
  size_t start = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    start = 2;
  }
  long long value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Tested after each digit, so the value before the next multiplication is at most 0xFFFFFFFF
    // and the arithmetic cannot overflow however long the text is.
    if (value > 0xFFFFFFFFLL) return std::nullopt;
  }
  return value;
}

// ---- reading fields -------------------------------------------------------

// Runs a check of values.h on a field; its refusal names the field.
template <typename F>
void CheckedField(const std::string& field, F&& check) {
  // Checks in values.h know the value but not where it stood in the document; the path is added
  // here by turning their ValueError into a JsonFieldError.
  try {
    check();
  } catch (const ValueError& e) {
    throw JsonFieldError(field, e.reason());
  }
}

// Shows a refused value in a message. A string is put between quotes as it is, without JSON
// escapes; other values appear as compact JSON.
std::string Describe(const Json& j) {
  if (j.is_null()) return "null";
  if (j.is_string()) return "\"" + j.get<std::string>() + "\"";
  return j.dump();
}

// One object of the document with its path; checks that every field it
// holds is one that the reader asked for.
class Object {
 public:
  // Keeps a reference to the JSON value, not a copy, so the value must outlive the Object. An
  // empty path marks the top level.
  Object(const Json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j_.is_object()) throw JsonFieldError(Name(), "must be an object");
  }

  // Builds the path shown in errors: key "x" under "dpi.stages[2]" gives "dpi.stages[2].x", while
  // a top-level key stands alone.
  std::string Field(const std::string& key) const {
    return path_.empty() ? key : path_ + "." + key;
  }
  // Does not mark the field as read. A field that is merely tested with Has is still refused by
  // NoOthers unless one of the getters follows.
  bool Has(const std::string& key) const { return j_.contains(key); }
  const Json& Get(const std::string& key) {
    // Marks the key as known to the reader, which is what NoOthers compares against. The returned
    // reference points into the document.
    seen_.insert(key);
    if (!j_.contains(key)) throw JsonFieldError(Field(key), "missing");
    return j_.at(key);
  }

  long long Integer(const std::string& key, long long min, long long max) {
    return IntegerValue(Get(key), Field(key), min, max);
  }
  // A whole number judged by one of the checks of values.h.
  template <typename F>
  long long Checked(const std::string& key, F&& check) {
    // The range of 2^53 either way is just an outer bound; the check passed in sets the real
    // limits and words the refusal.
    const long long n = IntegerValue(Get(key), Field(key), -(1LL << 53), 1LL << 53);
    CheckedField(Field(key), [&] { check(n); });
    return n;
  }
  long long IntegerOr(const std::string& key, long long min, long long max, long long fallback) {
    // The fallback applies to an absent field only. A field that is present with null or a wrong
    // type is refused, not replaced.
    return Has(key) ? Integer(key, min, max) : (seen_.insert(key), fallback);
  }
  std::string String(const std::string& key) {
    const Json& v = Get(key);
    if (!v.is_string()) throw JsonFieldError(Field(key), "must be a string, not " + Describe(v));
    return v.get<std::string>();
  }

  // Every field the document holds must have been read.
  void NoOthers() const {
    // Call this after all reads of the object, since it refuses each key not yet asked for. This
    // is how a misspelt optional field gets reported instead of silently taking its default.
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      if (!seen_.count(it.key())) throw JsonFieldError(Field(it.key()), "unknown field");
    }
  }

  static long long IntegerValue(const Json& v, const std::string& field, long long min,
                                long long max) {
    // A number written with a fraction or exponent is stored as floating point and refused here,
    // so 5.0 is not accepted in place of 5.
    if (!v.is_number_integer()) {
      throw JsonFieldError(field, "must be a whole number, not " + Describe(v));
    }
    // Unsigned values are cut to 2^62 before the cast to a signed type. Without that,
    // 18446744073709551615 would turn into -1 and could pass a range that allows negative numbers;
    // cut to 2^62 it lies above each limit used here.
    const long long n =
        v.is_number_unsigned()
            ? static_cast<long long>(std::min<uint64_t>(v.get<uint64_t>(), 1ULL << 62))
            : v.get<long long>();
    CheckedField(field, [&] { CheckRange(n, min, max); });
    return n;
  }

 private:
  std::string Name() const { return path_.empty() ? "document" : path_; }
  // Refers to the caller's JSON; see the constructor for how long it must live.
  const Json& j_;
  std::string path_;
  std::set<std::string> seen_;
};

// A function given by name or number.
template <size_t N>
int FunctionField(Object& o, const Named (&table)[N]) {
  // A string must be one of the table's names; a JSON number from 0 to 255 is taken even if the
  // table has no name for it. That accepts what FunctionJson writes for unnamed functions. The
  // string "7" is refused, the number 7 is not.
  const Json& v = o.Get("function");
  const std::string field = o.Field("function");
  if (v.is_string()) {
    if (auto n = NumberOf(table, v.get<std::string>())) return *n;
    throw JsonFieldError(field, "unknown function " + Describe(v) + " (names: " + NameList(table) +
                                    ", or a number 0 to 255)");
  }
  return static_cast<int>(Object::IntegerValue(v, field, 0, 255));
}

template <size_t N>
Json FunctionJson(const Named (&table)[N], int number) {
  // The name where there is one, otherwise the number: application function 5 gives "web-refresh",
  // while 6, which has no entry, stays 6.
  if (const char* name = NameOf(table, number)) return name;
  return number;
}

// Takes three bytes in the order red, green, blue: 255, 128, 0 gives "ff8000".
Json ColorJson(const uint8_t* bytes) {
  return Hex(static_cast<unsigned>(bytes[0] << 16 | bytes[1] << 8 | bytes[2]), 6);
}

void ColorFromJson(const Json& v, const std::string& field, uint8_t* bytes) {
  if (!v.is_string()) {
    throw JsonFieldError(
        field, "must be a colour: RRGGBB, #RRGGBB or a name such as red (got " + Describe(v) + ")");
  }
  // The colour is parsed into a local first, so the three destination bytes are left untouched
  // when the text is refused.
  Rgb rgb{};
  CheckedField(field, [&] { rgb = ParseColour(v.get<std::string>()); });
  std::copy(rgb.begin(), rgb.end(), bytes);
}

// A JSON number is a key code, a string goes through KeyFromName, and the two differ for single
// digits: 5 is code 5, while "5" is the digit key, code 0x35.
uint16_t KeyField(Object& o, const std::string& key) {
  const Json& v = o.Get(key);
  if (v.is_number_integer()) {
    return static_cast<uint16_t>(Object::IntegerValue(v, o.Field(key), 0, 0xFFFF));
  }
  if (v.is_string()) {
    if (auto code = KeyFromName(v.get<std::string>())) return *code;
  }
  throw JsonFieldError(o.Field(key), "unknown key name " + Describe(v) +
                                         " (a name such as \"A\", \"F5\", \"Enter\", "
                                         "\"LeftCtrl\", or a code such as \"0x7C\")");
}

// ---- launch targets -------------------------------------------------------

// A target shown as text: UTF-8 without NUL bytes. Anything else is shown
// as hex.
bool IsPlainText(const Bytes& bytes) {
  // A NUL is valid UTF-8, so dump() would not object to it; it has to be looked for separately.
  if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) return false;
  try {
    (void)Json(std::string(bytes.begin(), bytes.end())).dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

std::string HexBytes(const Bytes& bytes) {
  std::string out;
  for (uint8_t b : bytes) out += Hex(b, 2);
  return out;
}

// The inverse of HexBytes, taking digits of either case. Empty text gives no bytes, and an odd
// length is refused before any pair is read.
Bytes BytesFromHex(const std::string& text, const std::string& field) {
  if (text.size() % 2 != 0) throw JsonFieldError(field, "needs an even number of hex digits");
  Bytes out;
  for (size_t i = 0; i < text.size(); i += 2) {
    // The "0x" in front makes ParseInteger read the pair in base 16. Two digits give at most 255,
    // so the cast below loses nothing.
    auto v = ParseInteger("0x" + text.substr(i, 2));
    if (!v) throw JsonFieldError(field, "holds a character that is not a hex digit");
    out.push_back(static_cast<uint8_t>(*v));
  }
  return out;
}

// ---- macro events -----------------------------------------------------------

Json EventToJson(const MacroEvent& e) {
  // Fields are written in the order a reader sees them, because ordered_json keeps insertion
  // order.
  Json j;
  j["kind"] = e.eventKind;
  j["key"] = KeyName(e.keyCode);
  j["attribute"] = e.attribute;
  j["value"] = e.eventValue;
  return j;
}

// The kinds of macro event a file may name instead of giving the number:
// a key pressed (18) and released (17).
constexpr Named kEventKinds[] = {{18, "down"}, {17, "up"}};

MacroEvent EventFromJson(const Json& v, const std::string& field) {
  Object o(v, field);
  MacroEvent e{};
  if (o.Has("kind") && v.at("kind").is_string()) {
    const std::string name = o.String("kind");
    bool known = false;
    for (const Named& n : kEventKinds) {
      if (name == n.name) {
        e.eventKind = static_cast<uint8_t>(n.number);
        known = true;
      }
    }
    if (!known) {
      throw JsonFieldError(o.Field("kind"),
                           "unknown kind \"" + name + "\" (down, up, or a number 0 to 255)");
    }
  } else {
    e.eventKind = static_cast<uint8_t>(o.Integer("kind", 0, 255));
  }
  e.keyCode = KeyField(o, "key");
  e.attribute = static_cast<uint8_t>(o.IntegerOr("attribute", 0, 255, 0));
  e.eventValue = static_cast<uint32_t>(o.IntegerOr("value", 0, 0xFFFFFF, 0));
  o.NoOthers();
  return e;
}

}  // namespace

// Matches the setting that ProfileFromJson gives to buttons the document does not list.
// ImportProfile uses it to pass over such buttons.
bool IsLeftClick(const ButtonSetting& b) {
  return b.actionType == kMouse && b.actionByte == 1 && b.actionValue == 0;
}

bool TakesTheLastLeftClick(const ProfileData& now, const ButtonSetting& next) {
  if (IsLeftClick(next) || next.buttonNumber < 1 || next.buttonNumber > ORVIN_BUTTON_COUNT) {
    return false;
  }
  for (int k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
    if (k + 1 != static_cast<int>(next.buttonNumber) && IsLeftClick(now.buttons[k])) return false;
  }
  return IsLeftClick(now.buttons[next.buttonNumber - 1]);
}

std::string LastLeftClickWarning(uint32_t button) {
  return "button " + std::to_string(button) +
         " is the only left click of the profile: after this the mouse has no left click "
         "(no primary button to click with)";
}

// ---- key names ----------------------------------------------------------------

std::string KeyName(uint16_t vk) {
  // Computed ranges come first, then the table, then the code in hex, so that each code has some
  // text that KeyFromName can read back. 0x74 is "F5" (0x74 - 0x70 + 1), 0x62 is "Numpad2" and
  // 0x07 is "0x07".
  if ((vk >= kVkDigit0 && vk <= kVkDigit9) || (vk >= kVkA && vk <= kVkZ)) {
    return std::string(1, static_cast<char>(vk));
  }
  if (vk >= kVkNumpad0 && vk <= kVkNumpad9) return "Numpad" + std::to_string(vk - kVkNumpad0);
  if (vk >= kVkF1 && vk <= kVkF24) return "F" + std::to_string(vk - kVkF1 + 1);
  for (const KeyNamed& k : kKeyNames) {
    if (k.vk == vk) return k.name;
  }
  return "0x" + Hex(vk, 2);
}

std::optional<uint16_t> KeyFromName(const std::string& name) {
  // Single characters are settled before numbers are tried, so "5" means the digit key and not
  // code 5. Two digits such as "10" get past this and are read as the decimal code 10.
  if (name.size() == 1) {
    const int c = std::toupper(static_cast<unsigned char>(name[0]));
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return static_cast<uint16_t>(c);
  }
  const std::string lower = LowerCase(name);
  // Compares with what KeyName prints, so the spelling of the numpad digits and function keys is
  // kept in one place. The codes between the two ranges, 0x6A to 0x6F, are left to the table.
  for (uint16_t vk = kVkNumpad0; vk <= kVkF24; ++vk) {
    if ((vk <= kVkNumpad9 || vk >= kVkF1) && LowerCase(KeyName(vk)) == lower) return vk;
  }
  for (const KeyNamed& k : kKeyNames) {
    if (LowerCase(k.name) == lower) return k.vk;
  }
  // The last resort, for codes without a name: "0x7" or "7" with more digits. Numbers above 0xFFFF
  // do not fit a key code and count as unknown.
  auto number = ParseInteger(name);
  if (number && *number <= 0xFFFF) return static_cast<uint16_t>(*number);
  return std::nullopt;
}

std::vector<std::string> ActionNames() {
  std::vector<std::string> names;
  for (const Named& n : kActions) names.push_back(n.name);
  return names;
}

std::vector<std::string> FunctionNames() {
  // One flat list over four tables; it does not tell which action a function belongs to.
  std::vector<std::string> names;
  for (const Named& n : kMouseFunctions) names.push_back(n.name);
  for (const Named& n : kMediaFunctions) names.push_back(n.name);
  for (const Named& n : kApplicationFunctions) names.push_back(n.name);
  for (const Named& n : kDpiFunctions) names.push_back(n.name);
  return names;
}

std::vector<std::string> KeyNames() {
  std::vector<std::string> names;
  for (unsigned vk = 0; vk <= 0xFF; ++vk) {
    const std::string name = KeyName(static_cast<uint16_t>(vk));
    // A code without a name comes back from KeyName as "0x..", and that prefix is how it is
    // recognised and left out.
    if (name.rfind("0x", 0) != 0) names.push_back(name);
  }
  return names;
}

// ---- buttons ---------------------------------------------------------------------

Json ButtonToJson(const ButtonSetting& b, const uint8_t* slot) {
  Json j;
  j["button"] = b.buttonNumber;
  // ButtonFromJson takes an action by name only, so the bare number written below for an unnamed
  // type is not accepted when read back.
  const char* action = NameOf(kActions, b.actionType);
  if (action == nullptr) {  // not produced by a read-back; kept as a number
    j["action"] = b.actionType;
    return j;
  }
  j["action"] = action;
  switch (b.actionType) {
    case kKey:
      j["key"] = KeyName(b.actionValue);
      j["param"] = b.actionByte;
      break;
    case kMacro:
      // The host's record carries the parameter in macroParam, which is
      // what the encoder sends (a read-back has it there too).
      j["mode"] = b.actionByte;
      j["param"] = b.macroParam;
      break;
    case kApplication:
      j["function"] = FunctionJson(kApplicationFunctions, b.actionByte);
      // A null slot means that no launch target is available for this button; the function is then
      // written without one.
      if (slot != nullptr && (b.actionByte == kRunProgram || b.actionByte == kRunBrowser)) {
        // The slot has a fixed size and no stored length, so the zeros at its end are taken as
        // padding. A slot of zeros throughout gives no target field, and a target that itself
        // ended in zero bytes would come back shorter.
        Bytes target(slot, slot + sizeof(ProfilePathArea::pathSlot[0]));
        while (!target.empty() && target.back() == 0) target.pop_back();
        if (!target.empty()) {
          // Text goes out as "target" and other bytes as "targetHex", so that no byte is lost or
          // changed in the JSON. ButtonFromJson accepts either field.
          if (IsPlainText(target)) {
            j["target"] = std::string(target.begin(), target.end());
          } else {
            j["targetHex"] = HexBytes(target);
          }
        }
      }
      break;
    case kMouse:
      j["function"] = FunctionJson(kMouseFunctions, b.actionByte);
      // Written just for the function that uses it, matching ButtonFromJson, which refuses "value"
      // beside other functions as an unknown field.
      if (b.actionByte == kMouseWithValue) j["value"] = b.actionValue;
      break;
    case kDpi:
      j["function"] = FunctionJson(kDpiFunctions, b.actionByte);
      if (b.actionByte == kDpiSet) j["dpi"] = b.actionValue;
      break;
    case kMedia: j["function"] = FunctionJson(kMediaFunctions, b.actionByte); break;
    default: break;
  }
  return j;
}

Json MacroEventsToJson(const ButtonSetting& b) {
  Json events = Json::array();
  // The count comes from the record, so it is cut to the array's size before it is used to index
  // events.
  const size_t n = std::min<size_t>(b.eventCount, ORVIN_MAX_MACRO_EVENTS);
  for (size_t i = 0; i < n; ++i) events.push_back(EventToJson(b.events[i]));
  return events;
}

ButtonSetting ButtonFromJson(const Json& v, uint32_t number, const std::string& field,
                             std::optional<Bytes>* target) {
  Object o(v, field);
  ButtonSetting b{};
  b.buttonNumber = number;
  if (o.Has("button")) o.Integer("button", number, number);
  const Json& action = o.Get("action");
  std::optional<int> type;
  if (action.is_string()) type = NumberOf(kActions, action.get<std::string>());
  if (!type) {
    throw JsonFieldError(o.Field("action"),
                         "unknown action " + Describe(action) + " (" + NameList(kActions) + ")");
  }
  b.actionType = *type;
  switch (*type) {
    case kKey:
      b.actionValue = KeyField(o, "key");
      b.actionByte = static_cast<uint8_t>(o.IntegerOr("param", 0, 255, 0));
      break;
    case kMacro: {
      b.actionByte = static_cast<uint8_t>(o.IntegerOr("mode", 0, 255, 0));
      b.macroParam = static_cast<uint8_t>(o.IntegerOr("param", 0, 255, 0));
      const Json& events = o.Get("events");
      if (events.is_null()) {
        throw JsonFieldError(o.Field("events"),
                             "unknown: the mouse reports the events of macros on buttons 1 to 6 "
                             "only; list this macro's events to write it");
      }
      if (!events.is_array()) throw JsonFieldError(o.Field("events"), "must be a list of events");
      if (events.empty()) throw JsonFieldError(o.Field("events"), kEmptyMacroReason);
      if (events.size() > ORVIN_MAX_MACRO_EVENTS) {
        throw JsonFieldError(o.Field("events"),
                             std::to_string(events.size()) + " events; a macro holds at most 72");
      }
      for (size_t i = 0; i < events.size(); ++i) {
        b.events[i] = EventFromJson(events[i], o.Field("events") + "[" + std::to_string(i) + "]");
      }
      b.eventCount = static_cast<uint16_t>(events.size());
      break;
    }
    case kApplication: {
      b.actionByte = static_cast<uint8_t>(FunctionField(o, kApplicationFunctions));
      const bool launch = b.actionByte == kRunProgram || b.actionByte == kRunBrowser;
      for (const char* key : {"target", "targetHex"}) {
        if (!o.Has(key)) continue;
        if (!launch)
          throw JsonFieldError(o.Field(key), "only run-program and run-browser have one");
        if (number > kLaunchButtons) {
          throw JsonFieldError(o.Field(key), "launch targets are stored for buttons 1 to 6 only");
        }
        if (target != nullptr && target->has_value()) {
          throw JsonFieldError(o.Field(key), "give either target or targetHex");
        }
        const std::string text = o.String(key);
        Bytes bytes =
            key[6] == 'H' ? BytesFromHex(text, o.Field(key)) : Bytes(text.begin(), text.end());
        if (bytes.size() > 1024) {
          throw JsonFieldError(
              o.Field(key), std::to_string(bytes.size()) + " bytes; a target holds at most 1024");
        }
        if (target != nullptr) *target = std::move(bytes);
      }
      break;
    }
    case kMouse:
      b.actionByte = static_cast<uint8_t>(FunctionField(o, kMouseFunctions));
      if (b.actionByte == kMouseWithValue) {
        b.actionValue = static_cast<uint16_t>(o.IntegerOr("value", 0, 0xFFFF, 0));
      }
      break;
    case kDpi:
      b.actionByte = static_cast<uint8_t>(FunctionField(o, kDpiFunctions));
      if (b.actionByte == kDpiSet)
        b.actionValue = static_cast<uint16_t>(o.Integer("dpi", 0, 0xFFFF));
      break;
    case kMedia: b.actionByte = static_cast<uint8_t>(FunctionField(o, kMediaFunctions)); break;
    default: break;  // the plain actions carry nothing
  }
  o.NoOthers();
  return b;
}

// ---- profiles ---------------------------------------------------------------------

namespace {

// The report rate as the host gives it, from the rate code the mouse keeps.
int RateFromCode(int32_t code) { return ORVIN_CODE_TO_RATE(code); }

}  // namespace

namespace {

// The document of a read-back profile. Macro events are listed for the
// buttons below eventsKnown (the mouse reports those of buttons 1 to 6);
// the others read null.
Json ProfileJson(const ProfileData& data, const ProfilePathArea& paths, int eventsKnown) {
  // Expects the read-back form of the data: the report rate as a code and a macro's parameter in
  // actionValue. CanonicalProfileJson converts to that form before it calls this.
  Json doc;
  doc["reportRate"] = RateFromCode(data.reportRate);
  doc["buttonResponseTime"] = data.buttonResponseTime;
  doc["liftOffDistance"] = data.liftOffDistance;
  // A reference into doc. An ordered_json object keeps its fields in a vector, so adding a field
  // to doc may move the others; dpi must not be used once "lighting" is added, nor lighting once
  // "buttons" is.
  Json& dpi = doc["dpi"];
  dpi["stageCount"] = data.stages.stageCount;
  dpi["activeStage"] = data.stages.activeStage;
  dpi["stages"] = Json::array();
  for (const DpiStage& s : data.stages.stage) {
    const uint8_t rgb[3] = {s.red, s.green, s.blue};
    dpi["stages"].push_back({{"x", s.dpiX}, {"y", s.dpiY}, {"color", ColorJson(rgb)}});
  }
  Json& lighting = doc["lighting"];
  lighting["effect"] = data.lighting.effect;
  lighting["colors"] = Json::array();
  // Colours lie one after another, three bytes each: colour 2 is at bytes 6 to 8, and the thirteen
  // take 39 bytes.
  for (size_t k = 0; k < 13; ++k)
    lighting["colors"].push_back(ColorJson(data.lighting.colors + 3 * k));
  lighting["option"] = data.lighting.effectOption;
  lighting["valueA"] = data.lighting.effectValueA;
  lighting["valueB"] = data.lighting.effectValueB;
  lighting["valueC"] = data.lighting.effectValueC;
  doc["buttons"] = Json::array();
  for (int k = 0; k < ORVIN_BUTTON_COUNT; ++k) {
    // A copy, because macroParam is changed below while data is const.
    ButtonSetting b = data.buttons[k];
    // The decoder leaves a macro's parameter in actionValue; the read of
    // buttons 1 to 6 also copies it into macroParam.
    if (b.actionType == kMacro) b.macroParam = static_cast<uint8_t>(b.actionValue & 0xFF);
    Json j = ButtonToJson(b, k < kLaunchButtons ? paths.pathSlot[k] : nullptr);
    if (b.actionType == kMacro) {
      // k counts from 0, so an eventsKnown of 6 covers buttons 1 to 6. ButtonFromJson refuses the
      // null written for the others, so such a document needs its events filled in before it can
      // be imported.
      if (k < eventsKnown) {
        j["events"] = MacroEventsToJson(b);
      } else {
        j["events"] = nullptr;  // the mouse does not report them
      }
    }
    doc["buttons"].push_back(std::move(j));
  }
  return doc;
}

// A host's rate in hertz as the rate code a read-back shows.
int32_t RateCode(int32_t hertz) { return ORVIN_RATE_TO_CODE(hertz); }

}  // namespace

Json ProfileToJson(const ProfileData& data, const ProfilePathArea& paths) {
  return ProfileJson(data, paths, kLaunchButtons);
}

// Turns a parsed document back into read-back form and prints it with the same code as a real
// read-back, which makes the two comparable field by field. Works on copies; the caller's document
// is unchanged.
Json CanonicalProfileJson(const ProfileDocument& doc) {
  auto data = std::make_unique<ProfileData>(*doc.data);
  auto paths = std::make_unique<ProfilePathArea>();
  std::memset(paths.get(), 0, sizeof *paths);
  data->reportRate = RateCode(data->reportRate);
  for (ButtonSetting& b : data->buttons) {
    // ProfileJson takes the parameter from actionValue and overwrites macroParam with it, so
    // without this copy each macro's "param" would come out as 0.
    if (b.actionType == kMacro) b.actionValue = b.macroParam;
  }
  for (int k = 0; k < kLaunchButtons; ++k) {
    if (!doc.targets[k]) continue;
    const Bytes& target = *doc.targets[k];
    // Bytes after the target stay zero from the memset above; ButtonToJson strips them again to
    // find the target's end.
    std::copy_n(target.begin(), std::min<size_t>(target.size(), sizeof paths->pathSlot[k]),
                paths->pathSlot[k]);
  }
  // The events come from the document itself, so they are known for every button and none is
  // written as null.
  return ProfileJson(*data, *paths, ORVIN_BUTTON_COUNT);
}

ProfileDocument ProfileFromJson(const Json& json) {
  ProfileDocument doc;
  doc.data = std::make_unique<ProfileData>();
  ProfileData& p = *doc.data;
  std::memset(&p, 0, sizeof p);
  Object top(json, "");
  CheckedField("", [&] { CheckFileKind(KindOf(json), FileKind::kProfile); });
  CheckFormatVersion(json);
  if (top.Has("formatVersion")) top.Get("formatVersion");

  p.reportRate = static_cast<int32_t>(top.Checked("reportRate", CheckReportRate));
  p.buttonResponseTime = static_cast<uint8_t>(top.Checked("buttonResponseTime", CheckResponseTime));
  p.liftOffDistance = static_cast<uint32_t>(top.Checked("liftOffDistance", CheckLiftOffDistance));

  Object dpi(top.Get("dpi"), "dpi");
  const long long stage_count = dpi.Checked("stageCount", CheckStageCount);
  p.stages.stageCount = static_cast<uint8_t>(stage_count);
  p.stages.activeStage = static_cast<uint8_t>(
      dpi.Checked("activeStage", [&](long long n) { CheckActiveStage(n, stage_count); }));
  const Json& stages = dpi.Get("stages");
  if (!stages.is_array() || stages.size() != 6) {
    throw JsonFieldError("dpi.stages", "must be a list of 6 stages");
  }
  for (size_t n = 0; n < 6; ++n) {
    Object s(stages[n], "dpi.stages[" + std::to_string(n) + "]");
    DpiStage& stage = p.stages.stage[n];
    stage.dpiX = static_cast<uint16_t>(s.Checked("x", CheckResolution));
    stage.dpiY = static_cast<uint16_t>(s.Checked("y", CheckResolution));
    uint8_t rgb[3];
    ColorFromJson(s.Get("color"), s.Field("color"), rgb);
    stage.red = rgb[0];
    stage.green = rgb[1];
    stage.blue = rgb[2];
    s.NoOthers();
  }
  dpi.NoOthers();

  Object lighting(top.Get("lighting"), "lighting");
  const long long effect = lighting.Checked("effect", CheckEffect);
  p.lighting.effect = static_cast<int32_t>(effect);
  const Json& colors = lighting.Get("colors");
  if (!colors.is_array() || colors.size() != 13) {
    throw JsonFieldError("lighting.colors", "must be a list of 13 colours");
  }
  for (size_t k = 0; k < 13; ++k) {
    ColorFromJson(colors[k], "lighting.colors[" + std::to_string(k) + "]",
                  p.lighting.colors + 3 * k);
  }
  p.lighting.effectOption = static_cast<uint8_t>(
      lighting.Checked("option", [&](long long n) { CheckEffectOption(effect, n); }));
  p.lighting.effectValueA = static_cast<uint8_t>(lighting.Integer("valueA", 0, 255));
  p.lighting.effectValueB = static_cast<uint8_t>(lighting.Integer("valueB", 0, 255));
  p.lighting.effectValueC = static_cast<uint8_t>(lighting.Integer("valueC", 0, 255));
  lighting.NoOthers();

  // Buttons not listed are left clicks.
  for (uint32_t k = 1; k <= ORVIN_BUTTON_COUNT; ++k) {
    ButtonSetting& b = p.buttons[k - 1];
    b.buttonNumber = k;
    b.actionType = kMouse;
    b.actionByte = 1;
  }
  const Json& buttons = top.Get("buttons");
  if (!buttons.is_array()) throw JsonFieldError("buttons", "must be a list of buttons");
  std::set<long long> listed;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const std::string field = "buttons[" + std::to_string(i) + "]";
    Object peek(buttons[i], field);
    const long long number = peek.Integer("button", 1, ORVIN_BUTTON_COUNT);
    if (!listed.insert(number).second) {
      throw JsonFieldError(field + ".button",
                           "button " + std::to_string(number) + " is listed twice");
    }
    std::optional<Bytes> target;
    try {
      p.buttons[number - 1] =
          ButtonFromJson(buttons[i], static_cast<uint32_t>(number), field, &target);
    } catch (const JsonFieldError& e) {
      throw JsonFieldError(e.field(), e.reason(), PlaceOf(e.field(), number));
    }
    if (number <= kLaunchButtons) doc.targets[number - 1] = std::move(target);
  }
  top.NoOthers();
  p.profileId = 1;  // the importer sets the slot's number
  return doc;
}

Json ReadJsonFile(const std::string& path) { return ReadJsonFileCapped(path); }

// ---- the device side ------------------------------------------------------------------

uint8_t ExportProfile(uint32_t profile, Json& doc) {
  auto data = std::make_unique<ProfileData>();
  auto paths = std::make_unique<ProfilePathArea>();
  // Cleared first, so any part that the read does not fill shows as zero.
  std::memset(data.get(), 0, sizeof *data);
  std::memset(paths.get(), 0, sizeof *paths);
  const uint8_t result =
      orvin::host::Dll().Read_profile_data_path(profile, data.get(), paths.get());
  // On any other result doc keeps what the caller had in it.
  if (result == RESULT_OK) doc = ProfileToJson(*data, *paths);
  return result;
}

uint8_t ImportProfile(uint32_t profile, const ProfileDocument& doc) {
  // A copy, since the slot's number has to be set and doc is const. Writes go in three steps: the
  // profile, then the buttons from 10 up, then the launch targets. The first failure ends the
  // import with its result, and the steps already done are not undone here.
  ProfileData data = *doc.data;
  data.profileId = profile;
  uint8_t result = orvin::host::Dll().Write_profile_data(profile, &data);
  if (result != RESULT_OK) return result;
  // The profile write keeps only buttons 1 to 9; the others go one by one.
  for (int k = 9; k < ORVIN_BUTTON_COUNT; ++k) {
    if (IsLeftClick(data.buttons[k])) continue;
    result = orvin::host::Dll().Set_button_settings(profile, &data.buttons[k]);
    if (result != RESULT_OK) return result;
  }
  for (int k = 0; k < kLaunchButtons; ++k) {
    if (!doc.targets[k]) continue;
    const Bytes& target = *doc.targets[k];
    LaunchSetting launch{};
    launch.profileNumber = profile;
    launch.buttonNumber = k + 1;
    // Points into doc's bytes without copying them, so doc must stay alive and unchanged during
    // the call.
    launch.target = target.data();
    // Fits 16 bits for documents from ProfileFromJson, as ButtonFromJson limits a target to 1024
    // bytes.
    launch.targetLength = static_cast<uint16_t>(target.size());
    // Two outcomes are enough, because ButtonFromJson accepts a target for run-program and
    // run-browser alone.
    result = data.buttons[k].actionByte == kRunProgram
                 ? orvin::host::Dll().Set_button_run_program(&launch)
                 : orvin::host::Dll().Set_button_run_browser(&launch);
    if (result != RESULT_OK) return result;
  }
  return RESULT_OK;
}

}  // namespace orvin::forms
