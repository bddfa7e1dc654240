/*
 * Checks where debug text ends up: with an installed hook, which also gets its context pointer, or
 * on standard error as UTF-8 when KX5_DEBUG holds a non-empty value. The hook stays in force
 * between calls, so each test sets or clears it before sending text. Stderr sends a batch of texts
 * and returns what was printed meanwhile.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/platform/PlatformTesting.h"
#include "kx5platform.h"

using kx5::testing::ScopedEnv;

namespace {

struct Received {
    std::vector<std::u16string> texts;
    std::vector<void*> contexts;
};

void Collect(const WCHAR* text, void* context) {
    Received* r = static_cast<Received*>(context);
    r->texts.push_back(text);
    r->contexts.push_back(context);
}

// What KXOutputDebugStringW writes to standard error for each text.
std::string Stderr(const std::vector<const char16_t*>& texts) {
    ::testing::internal::CaptureStderr();
    for (const char16_t* t : texts) KXOutputDebugStringW(t);
    return ::testing::internal::GetCapturedStderr();
}

TEST(DebugOutput, TheHookReceivesEveryText) {
    ScopedEnv debug("KX5_DEBUG", "1");
    Received received;
    KXSetDebugOutputHook(Collect, &received);
    // Four texts go in and three arrive, because the null one is skipped while the empty one still
    // counts. The lone surrogate reaches the hook unconverted.
    EXPECT_EQ(Stderr({u"[InitializeType1] Unique Encoding\n", nullptr, u"", u"\u00e9\xD800"}), "");
    // A null function removes the hook even with a context given, so the next text goes to
    // standard error.
    KXSetDebugOutputHook(nullptr, &received);
    EXPECT_EQ(Stderr({u"after"}), "after");
    EXPECT_EQ(received.texts, (std::vector<std::u16string>{u"[InitializeType1] Unique Encoding\n",
                                                           u"", u"\u00e9\xD800"}));
    EXPECT_EQ(received.contexts, std::vector<void*>(3, &received));
}

TEST(DebugOutput, WithoutAHookKx5DebugSendsItToStandardErrorAsUtf8) {
    KXSetDebugOutputHook(nullptr, nullptr);
    std::u16string longText(255, u'a');
    longText += u"\U0001F600 end";  // the pair straddles the first 256 units
    struct Case {
        // nullopt leaves the variable unset and "" sets it to nothing; both keep the text hidden.
        std::optional<std::string> env;
        std::vector<const char16_t*> texts;
        std::string out;
    } cases[] = {
        {"1", {u"plain\n", nullptr, u"caf\u00e9 \u20ac"}, "plain\ncaf\xc3\xa9 \xe2\x82\xac"},
        {"yes", {u"lone \xDC00 half"}, "lone \xef\xbf\xbd half"},
        {"1", {longText.c_str()}, std::string(255, 'a') + "\xf0\x9f\x98\x80 end"},
        {"", {u"hidden"}, ""},
        {std::nullopt, {u"hidden"}, ""},
    };
    for (const Case& c : cases) {
        ScopedEnv debug("KX5_DEBUG", c.env);
        EXPECT_EQ(Stderr(c.texts), c.out);
    }
}

}  // namespace
