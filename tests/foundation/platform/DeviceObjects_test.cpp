// Object lifetimes and handle checking: selection, deletion, queries, bad handles.
#include "foundation/platform/DeviceObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kx5platform.h"
#include "tests/foundation/platform/PlatformTestSupport.h"

namespace kx5::test {
namespace {

// Every graphics call with one bad handle must give the Windows failure value.
void ExpectEveryCallFails(HDC dc, HGDIOBJ object, HWND window, const std::string& what) {
    // The helper runs once for each set of bad handles, so the trace names the set in a failure
    // message; the failing check alone would not tell.
    SCOPED_TRACE(what);
    DibInfo info = MakeInfo(24, 2, 2);
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
    RECT rect = {0, 0, 2, 2};
    POINT points[] = {{0, 0}, {1, 1}};
    // Room for the full description of a DIB section, so a short buffer cannot be the reason
    // KXGetObjectW returns 0.
    BYTE buffer[sizeof(DIBSECTION)];
    // Starts non-null, so the later check for null proves that the failing KXCreateDIBSection
    // cleared it.
    void* bits = &info;
    // The valid partner in calls that take two handles: only the bad handle can then make them
    // fail.
    Section good(24, 2, 2);
    HBRUSH brush = KXCreateSolidBrush(0);

    // A null window is not a bad handle for GetDC, which takes it to mean the screen, so this
    // check is skipped for null.
    if (window) {
        EXPECT_EQ(nullptr, KXGetDC(window));
    }
    EXPECT_EQ(0, KXReleaseDC(window, dc));
    EXPECT_FALSE(KXGetClientRect(window, &rect));
    if (window) {
        EXPECT_FALSE(KXDestroyWindow(window));
    }
    for (INT index : {HORZRES, VERTRES, TECHNOLOGY, BITSPIXEL, LOGPIXELSX, LOGPIXELSY}) {
        EXPECT_EQ(0, KXGetDeviceCaps(dc, index));
    }
    for (UINT type : {UINT(OBJ_BITMAP), UINT(OBJ_PEN), UINT(OBJ_BRUSH)}) {
        EXPECT_EQ(nullptr, KXGetCurrentObject(dc, type));
    }
    EXPECT_EQ(0, KXGetObjectW(object, sizeof buffer, buffer));
    EXPECT_EQ(0, KXGetObjectW(object, 0, nullptr));
    // Null is a legal reference context when creating: the tests below rely on
    // KXCreateCompatibleDC(nullptr) succeeding. Only a non-null bad handle has to fail here.
    if (dc) {
        EXPECT_EQ(nullptr, KXCreateDIBSection(dc, bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
        EXPECT_EQ(nullptr, bits);
        EXPECT_EQ(nullptr, KXCreateCompatibleDC(dc));
    }
    EXPECT_FALSE(KXDeleteObject(object));
    EXPECT_EQ(nullptr, KXSelectObject(dc, brush));
    EXPECT_EQ(nullptr, KXSelectObject(good.dc, object));
    EXPECT_FALSE(KXBitBlt(dc, 0, 0, 2, 2, good.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(KXBitBlt(good.dc, 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(KXDeleteDC(dc));
    EXPECT_EQ(0, KXFillRect(dc, &rect, brush));
    EXPECT_EQ(0, KXFillRect(good.dc, &rect, static_cast<HBRUSH>(object)));
    EXPECT_FALSE(KXPolyline(dc, points, 2));
    // The failure value must be CLR_INVALID, since 0 is black, a colour a pixel can really have.
    EXPECT_EQ(CLR_INVALID, KXSetPixel(dc, 0, 0, 0));
    EXPECT_EQ(CLR_INVALID, KXGetPixel(dc, 0, 0));
    EXPECT_FALSE(KXSaveDCImage(dc, "/nonexistent-kx5/never.bmp"));
    RGBQUAD table[2];
    EXPECT_EQ(0u, platform::DibColorTable(dc, 0, 2, table));
    EXPECT_EQ(0u, platform::DibColorTable(static_cast<HBITMAP>(object), 0, 2, table));
    // The good context is untouched by all of the above.
    EXPECT_EQ(RGB(0, 0, 0), KXGetPixel(good.dc, 1, 1));
    // Deleted only now because the calls above need a live brush. The refused KXSelectObject left
    // it unselected; a selected brush could not be deleted.
    KXDeleteObject(brush);
}

TEST(DeviceObjects, NullForeignAndStaleHandlesFail) {
    ExpectEveryCallFails(nullptr, nullptr, nullptr, "null");

    // A readable address that was never issued as a handle: lookup must reject the value itself,
    // although the memory behind it exists.
    int onStack[64] = {};
    ExpectEveryCallFails(reinterpret_cast<HDC>(onStack), onStack, reinterpret_cast<HWND>(onStack),
                         "stack address");
    ExpectEveryCallFails(reinterpret_cast<HDC>(uintptr_t(1)), reinterpret_cast<HGDIOBJ>(2),
                         reinterpret_cast<HWND>(uintptr_t(3)), "small numbers");
    ExpectEveryCallFails(reinterpret_cast<HDC>(~uintptr_t(0)), INVALID_HANDLE_VALUE,
                         reinterpret_cast<HWND>(~uintptr_t(0)), "all ones");

    HDC deletedDc = KXCreateCompatibleDC(nullptr);
    HBRUSH deletedBrush = KXCreateSolidBrush(0);
    HWND destroyed = KXCreateWindow(0, 0, 4, 4);
    // The deletions are asserted because the next call expects dead handles; one that was still
    // live would make its checks fail for the wrong reason.
    ASSERT_TRUE(KXDeleteDC(deletedDc));
    ASSERT_TRUE(KXDeleteObject(deletedBrush));
    ASSERT_TRUE(KXDestroyWindow(destroyed));
    ExpectEveryCallFails(deletedDc, deletedBrush, destroyed, "deleted");

    // New objects take the freed slots; the old handles still find nothing.
    std::vector<HDC> reused;
    // Eight contexts outnumber the three objects deleted above, and they stay open during the
    // checks so that the reused slots are occupied.
    for (int i = 0; i < 8; ++i) reused.push_back(KXCreateCompatibleDC(nullptr));
    ExpectEveryCallFails(deletedDc, deletedBrush, destroyed, "deleted, slots reused");
    for (HDC dc : reused) EXPECT_TRUE(KXDeleteDC(dc));
}

// Each new brush takes the slot the last one freed, one generation on. Once the slot's
// generations are used up it is retired: no handle comes back, and deleting a stale one never
// deletes a later object.
TEST(DeviceObjects, AHandleNeverComesBackWhenItsSlotsGenerationsRunOut) {
    HBRUSH first = KXCreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(KXDeleteObject(first));
    // One round per generation: 16,777,216 with 64-bit pointers, 4,096 with 32-bit ones, whose
    // handles have fewer bits to spare.
    const uint32_t generations = sizeof(void*) >= 8 ? 1u << 24 : 1u << 12;
    uint32_t repeats = 0, failures = 0;
    for (uint32_t i = 0; i < generations; ++i) {
        HBRUSH brush = KXCreateSolidBrush(RGB(4, 5, 6));
        // Counted rather than expected in place, so a fault repeated over millions of rounds gives
        // one message. The comparison adds 0 or 1.
        repeats += brush == first;
        // The brush is deleted in the round that made it, which frees its slot for the next round.
        // A failed creation counts once and skips the deletion.
        failures += !brush || !KXDeleteObject(brush);
    }
    EXPECT_EQ(repeats, 0u);
    EXPECT_EQ(failures, 0u);
    HBRUSH later = KXCreateSolidBrush(RGB(7, 8, 9));
    ASSERT_NE(later, nullptr);
    EXPECT_NE(later, first);
    // The stale handle must be refused while a newer brush is alive; reading back that brush's
    // colour below shows it was not the one deleted.
    EXPECT_FALSE(KXDeleteObject(first));
    platform::LogBrush log = {};
    ASSERT_EQ(INT(sizeof log), KXGetObjectW(later, sizeof log, &log));
    EXPECT_EQ(log.lbColor, RGB(7, 8, 9));
    EXPECT_TRUE(KXDeleteObject(later));
}

TEST(DeviceObjects, HandlesOfTheWrongKindFail) {
    HPEN pen = KXCreatePen(PS_SOLID, 1, 0);
    HWND window = KXCreateWindow(0, 0, 4, 4);
    HDC memory = KXCreateCompatibleDC(nullptr);
    // The pen stands in as context and the real context as object. Both must survive the helper's
    // delete calls, which the successful deletions at the end of this test confirm.
    ExpectEveryCallFails(reinterpret_cast<HDC>(pen), memory, nullptr, "pen as context");
    ExpectEveryCallFails(reinterpret_cast<HDC>(window), window, nullptr, "window as context");
    EXPECT_EQ(nullptr, KXGetDC(reinterpret_cast<HWND>(memory)));
    EXPECT_FALSE(KXGetClientRect(reinterpret_cast<HWND>(pen), nullptr));
    EXPECT_FALSE(KXDestroyWindow(reinterpret_cast<HWND>(memory)));
    EXPECT_EQ(nullptr, KXSelectObject(memory, memory));
    EXPECT_TRUE(KXDeleteObject(pen));
    EXPECT_TRUE(KXDestroyWindow(window));
    EXPECT_TRUE(KXDeleteDC(memory));
}

TEST(DeviceObjects, MemoryContextStartsWithTheStockMonochromeBitmap) {
    HDC dc = KXCreateCompatibleDC(nullptr);
    ASSERT_NE(nullptr, dc);
    HGDIOBJ stock = KXGetCurrentObject(dc, OBJ_BITMAP);
    ASSERT_NE(nullptr, stock);
    DIBSECTION ds;
    // The buffer could hold a DIBSECTION, yet only the BITMAP part is reported, because the stock
    // bitmap is not a DIB section. A real section returns the full size.
    ASSERT_EQ(INT(sizeof(BITMAP)), KXGetObjectW(stock, sizeof ds, &ds));
    EXPECT_EQ(1, ds.dsBm.bmWidth);
    EXPECT_EQ(1, ds.dsBm.bmHeight);
    EXPECT_EQ(1, ds.dsBm.bmBitsPixel);
    EXPECT_EQ(nullptr, ds.dsBm.bmBits);
    EXPECT_EQ(RGB(0, 0, 0), KXGetPixel(dc, 0, 0));
    // The bitmap is 1 by 1, so x = 1 is already outside it.
    EXPECT_EQ(CLR_INVALID, KXGetPixel(dc, 1, 0));
    EXPECT_TRUE(KXDeleteObject(stock));  // stock objects: nothing happens
    EXPECT_EQ(stock, KXGetCurrentObject(dc, OBJ_BITMAP));

    HDC other = KXCreateCompatibleDC(dc);
    // The stock bitmap is selected in both contexts at once, which a created bitmap may not be.
    EXPECT_EQ(stock, KXGetCurrentObject(other, OBJ_BITMAP));
    EXPECT_TRUE(KXDeleteDC(other));
    EXPECT_TRUE(KXDeleteDC(dc));
}

TEST(DeviceObjects, SelectReturnsThePreviousObjectAndGuardsBitmaps) {
    HDC a = KXCreateCompatibleDC(nullptr), b = KXCreateCompatibleDC(nullptr);
    DibInfo info = MakeInfo(24, 4, 4);
    void* bits = nullptr;
    // The context is only a reference here; creating a section does not select it, so the stock
    // bitmap is still current below.
    HBITMAP one = KXCreateDIBSection(a, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
    HBITMAP two = KXCreateDIBSection(a, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
    ASSERT_TRUE(a && b && one && two);
    HGDIOBJ stock = KXGetCurrentObject(a, OBJ_BITMAP);

    EXPECT_EQ(stock, KXSelectObject(a, one));
    EXPECT_EQ(one, KXGetCurrentObject(a, OBJ_BITMAP));
    EXPECT_EQ(one, KXSelectObject(a, one));      // again into the same context
    EXPECT_EQ(nullptr, KXSelectObject(b, one));  // one context at a time
    EXPECT_EQ(stock, KXGetCurrentObject(b, OBJ_BITMAP));
    EXPECT_FALSE(KXDeleteObject(one));  // selected
    // Selecting the second bitmap releases the first, which is what lets the other context take it
    // next.
    EXPECT_EQ(one, KXSelectObject(a, two));
    EXPECT_EQ(stock, KXSelectObject(b, one));  // free again
    EXPECT_TRUE(KXDeleteDC(b));                // the bitmap outlives the context
    DIBSECTION ds;
    EXPECT_EQ(INT(sizeof ds), KXGetObjectW(one, sizeof ds, &ds));
    EXPECT_TRUE(KXDeleteObject(one));
    EXPECT_EQ(0, KXGetObjectW(one, sizeof ds, &ds));

    HPEN pen = KXCreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = KXCreateSolidBrush(RGB(4, 5, 6));
    HGDIOBJ stockPen = KXSelectObject(a, pen);
    HGDIOBJ stockBrush = KXSelectObject(a, brush);
    platform::LogPen lp;
    platform::LogBrush lb;
    // The stock objects can still be queried after being replaced: a new context starts with a
    // black pen and a white brush.
    ASSERT_EQ(INT(sizeof lp), KXGetObjectW(stockPen, sizeof lp, &lp));
    EXPECT_EQ(RGB(0, 0, 0), lp.lopnColor);
    ASSERT_EQ(INT(sizeof lb), KXGetObjectW(stockBrush, sizeof lb, &lb));
    EXPECT_EQ(RGB(255, 255, 255), lb.lbColor);
    EXPECT_EQ(pen, KXGetCurrentObject(a, OBJ_PEN));
    EXPECT_EQ(brush, KXGetCurrentObject(a, OBJ_BRUSH));
    EXPECT_FALSE(KXDeleteObject(pen));
    EXPECT_FALSE(KXDeleteObject(brush));

    // Deleting the context releases all three; the caller deletes them.
    EXPECT_TRUE(KXDeleteDC(a));
    // This bitmap has been selected since it replaced the first one, so it can be deleted only
    // after its context is gone.
    EXPECT_TRUE(KXDeleteObject(two));
    EXPECT_TRUE(KXDeleteObject(pen));
    EXPECT_TRUE(KXDeleteObject(brush));
    EXPECT_FALSE(KXDeleteObject(pen));
}

TEST(DeviceObjects, PenAndBrushDescriptions) {
    HPEN pen = KXCreatePen(PS_SOLID, 3, RGB(9, 8, 7));
    // The top byte is not part of the colour: 0x01ABCDEF is read back below as 0x00ABCDEF.
    HBRUSH brush = KXCreateSolidBrush(0x01ABCDEFu);
    platform::LogPen lp;
    platform::LogBrush lb;
    // With no buffer the call returns the size needed; for a bad handle the same query gives 0.
    EXPECT_EQ(INT(sizeof lp), KXGetObjectW(pen, 0, nullptr));
    // One byte short gives 0, not a partly filled description.
    EXPECT_EQ(0, KXGetObjectW(pen, sizeof lp - 1, &lp));
    ASSERT_EQ(INT(sizeof lp), KXGetObjectW(pen, sizeof lp, &lp));
    EXPECT_EQ(UINT(PS_SOLID), lp.lopnStyle);
    EXPECT_EQ(3, lp.lopnWidth.x);
    EXPECT_EQ(RGB(9, 8, 7), lp.lopnColor);
    ASSERT_EQ(INT(sizeof lb), KXGetObjectW(brush, sizeof lb, &lb));
    EXPECT_EQ(0u, lb.lbStyle);
    EXPECT_EQ(0x00ABCDEFu, lb.lbColor);
    HDC dc = KXCreateCompatibleDC(nullptr);
    EXPECT_EQ(0, KXGetObjectW(dc, sizeof lb, &lb));  // a context is not an object
    EXPECT_FALSE(KXDeleteObject(dc));
    EXPECT_TRUE(KXDeleteDC(dc));
    EXPECT_TRUE(KXDeleteObject(pen));
    EXPECT_TRUE(KXDeleteObject(brush));
}

}  // namespace
}  // namespace kx5::test
