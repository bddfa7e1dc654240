// GuardedArray: a few elements placed at the very end of a readable page, with a page that
// cannot be read or written right after them, so that touching one element past the array
// faults instead of passing unseen.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace kx5::test {

template <class T>
class GuardedArray {
    static_assert(std::is_trivially_copyable<T>::value, "elements are compared as bytes");

  public:
    GuardedArray(std::initializer_list<T> items) : count_(items.size()) {
        if (count_ > kMaxItems) return;
        page_ = size_t(sysconf(_SC_PAGESIZE));
        void* block =
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return;
        base_ = static_cast<uint8_t*>(block);
        if (mprotect(base_ + page_, page_, PROT_NONE) != 0) return;
        data_ = reinterpret_cast<T*>(base_ + page_) - count_;
        size_t i = 0;
        for (const T& item : items) {
            data_[i] = item;
            original_[i++] = item;
        }
    }
    ~GuardedArray() {
        if (base_) munmap(base_, 2 * page_);
    }
    GuardedArray(const GuardedArray&) = delete;
    GuardedArray& operator=(const GuardedArray&) = delete;

    bool ok() const { return data_ != nullptr; }
    T* data() const { return data_; }
    // Whether every element still holds what it was made with.
    bool Unchanged() const { return std::memcmp(data_, original_, count_ * sizeof(T)) == 0; }

  private:
    static constexpr size_t kMaxItems = 8;
    size_t count_;
    size_t page_ = 0;
    uint8_t* base_ = nullptr;
    T* data_ = nullptr;
    T original_[kMaxItems] = {};
};

}  // namespace kx5::test
