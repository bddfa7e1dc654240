// The object table behind the callers' handles: lookups by kind, closing, generations that
// retire instead of wrapping, and use from several threads at once.
#include "foundation/ObjectHandles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kx5 {
namespace {

uintptr_t Value(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }
uint32_t SlotOf(const void* handle) { return uint32_t(Value(handle) & (handles::kMaxSlots - 1)); }

TEST(ObjectHandles, AHandleFindsItsObjectAsItsKindOnlyAndNothingOnceClosed) {
    int object = 0;
    void* h = IssueHandle(&object, HandleKind::Pen);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, static_cast<void*>(&object));  // a number, not the address
    EXPECT_EQ(FindHandle(h, HandleKind::Pen), &object);
    EXPECT_EQ(FindHandle(h, HandleKind::Brush), nullptr);
    EXPECT_EQ(CloseHandle(h, HandleKind::Brush), nullptr);  // not closed as another kind
    EXPECT_EQ(FindHandle(h, HandleKind::Pen), &object);
    EXPECT_EQ(CloseHandle(h, HandleKind::Pen), &object);
    EXPECT_EQ(FindHandle(h, HandleKind::Pen), nullptr);
    EXPECT_EQ(CloseHandle(h, HandleKind::Pen), nullptr);  // closed twice: nothing
    // The slot's next handle is another number; the old one still finds nothing.
    void* again = IssueHandle(&object, HandleKind::Pen);
    EXPECT_NE(again, h);
    EXPECT_EQ(FindHandle(h, HandleKind::Pen), nullptr);
    EXPECT_EQ(CloseHandle(again, HandleKind::Pen), &object);
}

TEST(ObjectHandles, ValuesNeverIssuedFindNothing) {
    int object = 0;
    void* h = IssueHandle(&object, HandleKind::Path);
    int onStack = 0;
    const uintptr_t generationOne = uintptr_t(1) << handles::kSlotBits;
    const void* forged[] = {
        nullptr,
        &onStack,
        &object,
        reinterpret_cast<void*>(uintptr_t(1)),
        reinterpret_cast<void*>(~uintptr_t(0)),
        reinterpret_cast<void*>(Value(h) + generationOne),  // a later generation
        reinterpret_cast<void*>(Value(h) & ~(generationOne * handles::kMaxGeneration)),  // gen 0
        reinterpret_cast<void*>(Value(h) | (handles::kMaxSlots - 1)),  // a slot never used
        reinterpret_cast<void*>(Value(h) ^ (uintptr_t(1) << (sizeof(void*) * 8 - 1))),  // tag
    };
    for (const void* value : forged) {
        EXPECT_EQ(FindHandle(value, HandleKind::Path), nullptr) << value;
        EXPECT_EQ(CloseHandle(value, HandleKind::Path), nullptr) << value;
    }
    EXPECT_EQ(CloseHandle(h, HandleKind::Path), &object);
}

// A slot whose last generation was handed out is retired: the handles after it use other
// slots, and none repeats an earlier handle.
TEST(ObjectHandles, ASlotRetiresAtItsLastGenerationInsteadOfWrapping) {
    int object = 0;
    void* first = IssueHandle(&object, HandleKind::Matrix);
    SetNextGenerationForTest(first, handles::kMaxGeneration);
    ASSERT_EQ(CloseHandle(first, HandleKind::Matrix), &object);
    void* last = IssueHandle(&object, HandleKind::Matrix);  // the slot just freed
    ASSERT_EQ(SlotOf(last), SlotOf(first));
    EXPECT_EQ(uint32_t(uint64_t(Value(last)) >> handles::kSlotBits) & handles::kMaxGeneration,
              handles::kMaxGeneration);
    ASSERT_EQ(CloseHandle(last, HandleKind::Matrix), &object);
    void* next = IssueHandle(&object, HandleKind::Matrix);
    EXPECT_NE(SlotOf(next), SlotOf(first));
    EXPECT_EQ(FindHandle(first, HandleKind::Matrix), nullptr);
    EXPECT_EQ(FindHandle(last, HandleKind::Matrix), nullptr);
    EXPECT_EQ(CloseHandle(next, HandleKind::Matrix), &object);
}

TEST(ObjectHandles, ASharedHandleIsIssuedOnceAndClosedWithItsField) {
    int object = 0;
    void* field = nullptr;
    void* h = SharedHandle(&field, &object, HandleKind::Font);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SharedHandle(&field, &object, HandleKind::Font), h);
    EXPECT_EQ(FindHandle(h, HandleKind::Font), &object);
    CloseSharedHandle(&field, HandleKind::Font);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(FindHandle(h, HandleKind::Font), nullptr);
    CloseSharedHandle(&field, HandleKind::Font);  // nothing open: nothing happens
}

// Threads issue, look up and close handles at once, past the first chunk of slots: each
// finds its own objects and never another's, and every handle is closed at the end.
TEST(ObjectHandles, ThreadsIssueFindAndCloseAtOnce) {
    const uint32_t before = OpenHandleCount();
    constexpr int kThreads = 6, kRounds = 50, kHeld = 200;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            int objects[kHeld];
            void* held[kHeld];
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kHeld; ++i)
                    held[i] = IssueHandle(&objects[i], HandleKind::Region);
                for (int i = 0; i < kHeld; ++i) {
                    if (FindHandle(held[i], HandleKind::Region) != &objects[i]) ++wrong[t];
                    if (FindHandle(held[i], HandleKind::Path)) ++wrong[t];
                }
                for (int i = 0; i < kHeld; ++i) {
                    if (CloseHandle(held[i], HandleKind::Region) != &objects[i]) ++wrong[t];
                    if (FindHandle(held[i], HandleKind::Region)) ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_EQ(OpenHandleCount(), before);
}

}  // namespace
}  // namespace kx5
