// ArrayCopy: a caller's array copied into a temporary block before an export uses it.
#pragma once

#include "foundation/Memory.h"
#include "geometry/GrowableArray.h"
#include "kx5gdip.h"

namespace kx5 {

// The count is an allocation size taken as unsigned: a negative one, like one above
// kMaxArrayElements, asks for more than can be had and gives OutOfMemory. A count of 0
// copies nothing and is Ok.
template <class T>
class ArrayCopy {
public:
    ArrayCopy(const T* items, INT count) {
        const uint32_t n = uint32_t(count);
        if (n == 0) return;
        if (n > kMaxArrayElements) {
            status_ = OutOfMemory;
            return;
        }
        data_ = AllocateArray<T>(n);
        if (!data_) {
            status_ = OutOfMemory;
            return;
        }
        for (uint32_t i = 0; i < n; ++i) data_[i] = items[i];
    }
    ~ArrayCopy() { Free(data_); }
    ArrayCopy(const ArrayCopy&) = delete;
    ArrayCopy& operator=(const ArrayCopy&) = delete;

    GpStatus Status() const { return status_; }
    const T* Data() const { return data_; }

private:
    T* data_ = nullptr;
    GpStatus status_ = Ok;
};

}  // namespace kx5
