// ArrayCopy: a caller's array copied into a temporary block before an export uses it.
#pragma once

#include "foundation/Memory.h"
#include "geometry/GrowableArray.h"
#include "kx5gdip.h"

namespace kx5 {

// The status of an export's count of array elements, before its array is touched: a count
// that CountFitsArray refuses (negative, or above kMaxArrayElements) gives OutOfMemory.
inline GpStatus ArrayCountStatus(INT count) { return CountFitsArray(count) ? Ok : OutOfMemory; }

// The count is checked by ArrayCountStatus first; a count of 0 copies nothing and is Ok.
template <class T>
class ArrayCopy {
public:
    ArrayCopy(const T* items, INT count) : status_(ArrayCountStatus(count)) {
        const uint32_t n = uint32_t(count);
        if (status_ != Ok || n == 0) return;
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
