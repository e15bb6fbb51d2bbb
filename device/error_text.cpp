// SPDX-License-Identifier: MIT
#include "device/error_text.h"

namespace orvin::device {
namespace {

// A plain array: a thread-local object with a destructor would keep the
// library loaded for as long as a thread that used it lives.
thread_local wchar_t t_error_text[kErrorTextCapacity];

}  // namespace

const wchar_t* CopyForThisThread(const wchar_t* text) noexcept {
  unsigned n = 0;
  if (text != nullptr) {
    for (; n + 1 < kErrorTextCapacity && text[n] != L'\0'; ++n) t_error_text[n] = text[n];
    // A UTF-16 pair (Windows) is not split: a high half cut from its low
    // half is dropped.
    if (text[n] != L'\0' && n > 0 && t_error_text[n - 1] >= 0xD800 &&
        t_error_text[n - 1] <= 0xDBFF) {
      --n;
    }
  }
  t_error_text[n] = L'\0';
  return t_error_text;
}

}  // namespace orvin::device
