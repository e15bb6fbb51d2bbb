// SPDX-License-Identifier: MIT
// Static storage for an object that a library thread may still use while
// the process exits or the library is unloaded: built on first use in
// static storage (no allocation left behind) and never destroyed, so no
// static destructor can pull it from under a listener, update or reader
// thread that still runs.
#pragma once

#include <new>
#include <utility>

namespace orvin {

template <typename T>
class NeverDestroyed {
 public:
  template <typename... Args>
  explicit NeverDestroyed(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;

  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() { return &get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace orvin
