// GrowableArray: a count, a capacity and a heap block of trivially copyable elements.
//
// Growth follows one rule: when a total of n elements is needed and n exceeds the capacity c,
// the new block holds max(c + c/2, c + n) elements. No array holds more than
// kMaxArrayElements (foundation/Memory.h); asking for more fails like an allocation that
// cannot be had.
//
// Callers that must change several arrays all-or-nothing plan the growth first
// (CapacityPlan), allocate every new block, and only then adopt them.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/Memory.h"

namespace kx5 {

inline uint64_t GrownCapacity(uint64_t capacity, uint64_t total) {
    if (total <= capacity) return capacity;
    const uint64_t half = capacity + capacity / 2, whole = capacity + total;
    return half > whole ? half : whole;
}

// The capacity an array reaches through a sequence of requests for totals, before anything
// is allocated. tooLarge records a request above kMaxArrayElements.
struct CapacityPlan {
    uint64_t capacity;
    bool tooLarge = false;

    explicit CapacityPlan(uint64_t start) : capacity(start) {}
    void Request(uint64_t total) {
        if (total > kMaxArrayElements)
            tooLarge = true;
        else
            capacity = GrownCapacity(capacity, total);
    }
    // The requests start + step, start + 2 step, ..., start + steps * step, in order.
    void RequestSteps(uint64_t start, uint64_t step, uint64_t steps) {
        if (steps == 0 || step == 0) return Request(start);
        if (steps > kMaxArrayElements || step > kMaxArrayElements ||
            start + step * steps > kMaxArrayElements) {
            tooLarge = true;
            return;
        }
        for (;;) {
            // Only the first request above the capacity grows it.
            const uint64_t k = capacity >= start ? (capacity - start) / step + 1 : 1;
            if (k > steps) return;
            Request(start + k * step);
        }
    }
};

template <class T>
class GrowableArray {
    static_assert(std::is_trivially_copyable<T>::value, "elements are copied as bytes");

public:
    GrowableArray() = default;
    ~GrowableArray() { Free(data_); }
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;

    uint32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    T& operator[](uint32_t i) { return data_[i]; }
    const T& operator[](uint32_t i) const { return data_[i]; }
    T& Last() { return data_[count_ - 1]; }
    const T& Last() const { return data_[count_ - 1]; }

    // A block for capacity elements when that is more than the array has; null when no block
    // is needed (*needed false) or when it cannot be allocated (*needed true).
    T* NewBlock(uint64_t capacity, bool* needed) const {
        *needed = capacity > capacity_;
        if (!*needed) return nullptr;
        return AllocateArray<T>(size_t(capacity));
    }
    // Moves the elements into block (from NewBlock) and frees the old one.
    void Adopt(T* block, uint64_t capacity) {
        if (!block) return;
        if (count_) std::memcpy(block, data_, count_ * sizeof(T));
        Free(data_);
        data_ = block;
        capacity_ = uint32_t(capacity);
    }

    // Room for a total of n elements by the capacity rule; false, array unchanged, on failure.
    bool Reserve(uint64_t total) {
        CapacityPlan plan(capacity_);
        plan.Request(total);
        return !plan.tooLarge && GrowTo(plan.capacity);
    }
    // Exactly capacity elements (when that is more than the array has).
    bool GrowTo(uint64_t capacity) {
        bool needed;
        T* block = NewBlock(capacity, &needed);
        if (needed && !block) return false;
        Adopt(block, capacity);
        return true;
    }

    // Appends within the capacity; the caller has reserved room.
    void Push(const T& value) { data_[count_++] = value; }
    // Appends, growing by the rule; false, array unchanged, on failure.
    bool Append(const T& value) {
        if (count_ == capacity_ && !Reserve(uint64_t(count_) + 1)) return false;
        Push(value);
        return true;
    }

    // A copy of other with exactly its count as capacity; false, array unchanged, on failure.
    bool CopyFrom(const GrowableArray& other) {
        T* block = nullptr;
        if (other.count_) {
            block = AllocateArray<T>(other.count_);
            if (!block) return false;
            std::memcpy(block, other.data_, other.count_ * sizeof(T));
        }
        Free(data_);
        data_ = block;
        count_ = capacity_ = other.count_;
        return true;
    }

    // Empties the array and keeps its block.
    void Clear() { count_ = 0; }
    // Empties the array and frees its block.
    void Release() {
        Free(data_);
        data_ = nullptr;
        count_ = capacity_ = 0;
    }

    void Swap(GrowableArray& other) {
        T* d = data_;
        const uint32_t n = count_, c = capacity_;
        data_ = other.data_, count_ = other.count_, capacity_ = other.capacity_;
        other.data_ = d, other.count_ = n, other.capacity_ = c;
    }

private:
    T* data_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace kx5
