// SPDX-License-Identifier: MIT
// A private X server for the tests and benchmarks that need one: Xvfb on
// a display it chooses itself (-displayfd, so runs side by side never
// take each other's), ended with the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace orvin::test {

class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // ":N", or empty when the server could not start (it is not installed).
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace orvin::test
