// The sorted list the installed collection is built in: inserting with the last node as the
// search's start gives the list and the new-name answers of searching from the head, for
// random names in any order, of any case, repeated, empty and missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fonts/FontCollection.h"
#include "fonts/TrueTypeFont.h"
#include "foundation/Memory.h"

namespace kx5 {
namespace {

using Node = FontCollection::Node;

TEST(FontCollection, InsertingAfterTheLastNodeEqualsInsertingFromTheHead) {
    const char16_t* const names[] = {u"DejaVu Sans", u"dejavu sans", u"DejaVu Serif",
                                     u"Free Mono",   u"FREE MONO",   u"Liberation",
                                     u"",            nullptr,        u"Z",
                                     u"a",           u"\u00c4rial"};
    std::mt19937 rng(31337);
    for (int round = 0; round < 200; ++round) {
        const int count = int(rng() % 60);
        std::vector<TrueTypeFont*> fonts;
        for (int i = 0; i < count; ++i) {
            fonts.push_back(New<TrueTypeFont>());
            ASSERT_TRUE(fonts.back()->SetFamilyName(names[rng() % (sizeof names / sizeof *names)]));
        }
        // Mostly in order, as the folder lists them, sometimes shuffled.
        if (rng() % 3) {
            std::stable_sort(fonts.begin(), fonts.end(), [](const Font* a, const Font* b) {
                return std::u16string(NameOrEmpty(a->familyName)) <
                       std::u16string(NameOrEmpty(b->familyName));
            });
        }
        Node *fast = nullptr, *reference = nullptr, *last = nullptr;
        for (TrueTypeFont* font : fonts) {
            bool a = false, b = false;
            ASSERT_TRUE(FontCollection::InsertSorted(fast, font, &a, &last));
            ASSERT_TRUE(FontCollection::InsertSorted(reference, font, &b));
            EXPECT_EQ(a, b) << "round " << round;
        }
        for (Node *x = fast, *y = reference; x || y;) {
            ASSERT_TRUE(x && y);
            EXPECT_EQ(x->font, y->font) << "round " << round;
            Node *nx = x->next, *ny = y->next;
            Delete(x);
            Delete(y);
            x = nx, y = ny;
        }
        for (TrueTypeFont* font : fonts) Delete(font);
    }
}

}  // namespace
}  // namespace kx5
