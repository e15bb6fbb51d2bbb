// SPDX-License-Identifier: MIT
// The error of a document field that cannot be used.
#pragma once

#include <stdexcept>
#include <string>

namespace orvin::forms {

// Where a field is, in the numbers a person counts by. A field's path
// indexes its lists as JSON does, from 0 ("profiles[0].buttons[8]"), so
// that it can be looked up with a JSON tool and stays the name profile
// diff prints; the profiles, stages, colours and macro events that the
// command line and the pages count from 1 are also said so ("profile 1,
// stage 3"). A button is named by its number once it is known (button
// says which one an entry of "buttons" is), else by its place in the list.
inline std::string PlaceOf(const std::string& field, long long button = 0) {
  std::string place;
  size_t name_start = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '.') name_start = i + 1;
    if (field[i] != '[') continue;
    const size_t close = field.find(']', i);
    if (close == std::string::npos) break;
    const std::string name = field.substr(name_start, i - name_start);
    const std::string digits = field.substr(i + 1, close - i - 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) break;
    const std::string n = std::to_string(std::stoll(digits) + 1);
    std::string words;
    if (name == "profiles") words = "profile " + n;
    if (name == "stages") words = "stage " + n;
    if (name == "colors") words = "colour " + n;
    if (name == "events") words = "event " + n;
    if (name == "buttons") {
      words = button > 0 ? "button " + std::to_string(button) : "entry " + n + " of buttons";
    }
    if (!words.empty()) place += (place.empty() ? "" : ", ") + words;
    name_start = close + 1;
    i = close;
  }
  return place;
}

// A field of a document that cannot be used; what() is "field (place):
// reason" ("buttons[3].events[0].key (button 4, event 1): unknown key
// name \"Foo\""), "field: reason" where nothing in the path is counted,
// or the reason alone for the whole document (an empty field: "is a
// profile file, ...").
class JsonFieldError : public std::runtime_error {
 public:
  JsonFieldError(const std::string& field, const std::string& reason)
      : JsonFieldError(field, reason, PlaceOf(field)) {}
  JsonFieldError(const std::string& field, const std::string& reason, const std::string& place)
      : std::runtime_error(field.empty()   ? reason
                           : place.empty() ? field + ": " + reason
                                           : field + " (" + place + "): " + reason),
        field_(field),
        reason_(reason),
        place_(place) {}
  const std::string& field() const { return field_; }
  const std::string& reason() const { return reason_; }
  const std::string& place() const { return place_; }

 private:
  std::string field_;
  std::string reason_;
  std::string place_;
};

}  // namespace orvin::forms
