// A handle for an object a test made itself (on the stack, or through an internal class),
// open while the helper lives. The object stays the test's: closing the handle frees nothing.
#pragma once

#include "api/Handles.h"

namespace kx5::test {

template <class T>
class LentHandle {
  public:
    using Handle = typename ObjectTraits<T>::Handle;
    explicit LentHandle(T* object)
        : handle_(static_cast<Handle*>(kx5::IssueHandle(
              static_cast<typename HandleTraits<Handle>::StoredObject*>(object), Kind()))) {}
    ~LentHandle() { kx5::CloseHandle(handle_, Kind()); }
    LentHandle(const LentHandle&) = delete;
    LentHandle& operator=(const LentHandle&) = delete;
    Handle* get() const { return handle_; }

  private:
    static constexpr HandleKind Kind() { return HandleTraits<Handle>::kKind; }
    Handle* handle_;
};

}  // namespace kx5::test
