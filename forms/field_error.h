// SPDX-License-Identifier: MIT
// The error of a document field that cannot be used.
#pragma once

#include <stdexcept>
#include <string>

namespace orvin::forms {

// A field of a document that cannot be used; what() is "field: reason"
// ("buttons[3].events[0].key: unknown key name \"Foo\""), or the reason
// alone for the whole document (an empty field: "is a profile file, ...").
class JsonFieldError : public std::runtime_error {
 public:
  JsonFieldError(const std::string& field, const std::string& reason)
      : std::runtime_error(field.empty() ? reason : field + ": " + reason),
        field_(field),
        reason_(reason) {}
  const std::string& field() const { return field_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string field_;
  std::string reason_;
};

}  // namespace orvin::forms
