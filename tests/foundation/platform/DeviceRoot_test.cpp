/*
 * Checks how device paths, UTF-16 with either slash, become host paths below a root folder. The
 * fixture builds a scratch tree, points the device root at its "root" folder and offers Resolve,
 * which turns a failed resolution into an empty string so that the tests can compare plain
 * strings. The tests cover escape attempts, case folding, bad names and where the root itself
 * comes from. The last one compares ExactDevicePath with the full ResolveDevicePath on random
 * paths.
 */
#include "foundation/platform/DeviceRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>

#include "foundation/platform/PlatformTesting.h"

using namespace kx5::platform;
using kx5::testing::ScopedDeviceRoot;
using kx5::testing::ScopedEnv;
using kx5::testing::TempDir;

namespace {

// <tmp>/secret and <tmp>/outside/secret lie outside the root <tmp>/root.
class DeviceRootTest : public ::testing::Test {
  protected:
    // The initialisers run in member order, so the scratch folder exists before "root" is made in
    // it and before that path becomes the device root. The two README names differ just in case,
    // so the tree needs a case-sensitive file system.
    DeviceRootTest() : root_(tmp_.MakeDir("root")), scoped_(root_) {
        tmp_.Write("secret", "outside");
        tmp_.Write("outside/secret", "outside");
        tmp_.Write("root/top.txt", "top");
        tmp_.Write("root/Windows/Arial.TTF", "font");
        tmp_.Write("root/Windows/Sub Dir/\xc3\x84rger.txt", "umlaut");
        tmp_.Write("root/Case/README.txt", "upper");
        tmp_.Write("root/Case/readme.TXT", "lower");
        tmp_.Link(tmp_ / "outside", "root/link");
    }

    // The host path `device` resolves to, or "" when it does not resolve.
    std::string Resolve(const std::u16string& device) {
        // An empty string can stand for failure because a successful result begins with the root,
        // which is never empty here.
        char host[kMaxHostPath];
        if (!ResolveDevicePath(device.data(), device.size(), host)) return "";
        return host;
    }

    // Destroyed in reverse order: the device root is cleared first, and the folder it named is
    // deleted last.
    TempDir tmp_;
    std::string root_;
    ScopedDeviceRoot scoped_;
};

TEST_F(DeviceRootTest, NothingOutsideTheRootIsReachable) {
    const std::u16string paths[] = {
        u"\\..\\secret",
        u"..\\secret",
        u"\\Windows\\..\\..\\secret",
        u"\\Windows\\..\\..\\..\\..\\..\\..\\secret",
        u"\\..\\outside\\secret",
        u"/etc/passwd",
        u"\\..\\..\\etc\\passwd",
        u"\\\\..\\\\..\\\\etc\\\\passwd",
        u"\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd",
        u"/../../../../tmp",
        u"..",
    };
    // The full host path of a file that exists. Read as a device path it is looked up below the
    // root, where no such folders exist, so it must not resolve.
    std::string tmpSecret = tmp_ / "secret";
    std::u16string absolute(tmpSecret.begin(), tmpSecret.end());
    for (const std::u16string& path : paths) {
        std::string host = Resolve(path);
        EXPECT_TRUE(host.empty() || host.compare(0, root_.size(), root_) == 0)
            << std::string(path.begin(), path.end()) << " -> " << host;
        // The prefix test alone would accept a host path such as root_ + "/../secret", so the
        // forbidden names are searched for as well.
        EXPECT_EQ(host.find("secret"), std::string::npos);
        EXPECT_EQ(host.find("passwd"), std::string::npos);
    }
    EXPECT_EQ(Resolve(absolute), "");
    // At the root ".." stays at the root.
    EXPECT_EQ(Resolve(u"\\..\\..\\top.txt"), root_ + "/top.txt");
    // The root comes back without a trailing slash.
    EXPECT_EQ(Resolve(u".."), root_);
}

TEST_F(DeviceRootTest, EachComponentIsMatchedWithoutRegardToCase) {
    struct Case {
        std::u16string device;
        std::string host;  // relative to the root; "" for the root itself
    } cases[] = {
        {u"\\Windows\\Arial.TTF", "/Windows/Arial.TTF"},
        {u"\\WINDOWS\\arial.ttf", "/Windows/Arial.TTF"},
        {u"windows/ARIAL.ttf", "/Windows/Arial.TTF"},
        {u"/wInDoWs\\\\aRiAl.TtF", "/Windows/Arial.TTF"},
        {u"\\Windows\\.\\Arial.ttf", "/Windows/Arial.TTF"},
        {u"\\Windows\\sub dir\\..\\ARIAL.TTF", "/Windows/Arial.TTF"},
        {u"\\..\\..\\Windows\\arial.ttf", "/Windows/Arial.TTF"},
        {u"\\windows\\SUB DIR\\\u00c4RGER.TXT", "/Windows/Sub Dir/\xc3\x84rger.txt"},
        {u"\\Windows\\", "/Windows"},
        {u"\\TOP.TXT", "/top.txt"},
        {u"\\", ""},
        {u"", ""},
        // Several names fit: the first in byte order, every time.
        {u"\\case\\Readme.Txt", "/Case/README.txt"},
        {u"\\case\\readme.TXT", "/Case/readme.TXT"},
        // A link inside the root is followed.
        {u"\\LINK\\SECRET", "/link/secret"},
    };
    // A followed link keeps its own name in the result: "\LINK\SECRET" gives "/link/secret", not
    // the path of the link's target.
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.device), root_ + c.host)
            << std::string(c.device.begin(), c.device.end());
}

TEST_F(DeviceRootTest, RejectsBadAndMissingNames) {
    // The explicit lengths keep the NULs in the strings, since a plain literal would end at the
    // first one. 0xD800 and 0xDC00 are unpaired surrogates and have no valid UTF-8 form.
    const std::u16string paths[] = {
        u"\\Windows\\Missing.ttf",
        u"\\Windows\\Arial.TTF\\x",
        u"\\Nowhere\\Arial.TTF",
        std::u16string(u"\\Windows\\Arial.TTF\0", 19),
        std::u16string(u"\\Win\0dows\\Arial.TTF", 20),
        u"\\Windows\\\xD800.ttf",
        u"\\Windows\\\xDC00",
        u"\\" + std::u16string(300, u'a'),
    };
    for (const std::u16string& path : paths) EXPECT_EQ(Resolve(path), "");
}

TEST_F(DeviceRootTest, TheRootComesFromTheCallThenTheEnvironmentThenTheBuild) {
    TempDir other;
    other.Write("Windows/Env.ttf", "");
    ScopedEnv env("KX5_ROOT", other.path());
    EXPECT_EQ(std::string(DeviceRoot()), root_);
    // Clearing the root set by the fixture lets the environment variable, already set above, take
    // over.
    KXSetDeviceRoot(nullptr);
    EXPECT_EQ(std::string(DeviceRoot()), other.path());
    EXPECT_EQ(Resolve(u"\\windows\\env.TTF"), other.path() + "/Windows/Env.ttf");
    {
        ScopedEnv unset("KX5_ROOT", std::nullopt);
        std::string builtIn = DeviceRoot();
        EXPECT_NE(builtIn, other.path());
        EXPECT_FALSE(builtIn.empty());
        // An empty variable counts as unset. This object is destroyed before the one that unset
        // the variable, so the old value returns at the end of the block.
        ScopedEnv empty("KX5_ROOT", "");
        EXPECT_EQ(std::string(DeviceRoot()), builtIn);
    }
    // Trailing slashes are dropped from the root, otherwise the result would contain "//top.txt".
    KXSetDeviceRoot((root_ + "//").c_str());
    EXPECT_EQ(Resolve(u"\\top.txt"), root_ + "/top.txt");
    // kMaxHostPath characters leave no room for the NUL. The root is then null, with no fall back
    // to the environment, although KX5_ROOT is still set here.
    KXSetDeviceRoot(std::string(kMaxHostPath, 'x').c_str());
    EXPECT_EQ(DeviceRoot(), nullptr);
    EXPECT_EQ(Resolve(u"\\top.txt"), "");
    KXSetDeviceRoot(root_.c_str());
}

}  // namespace

// Random device paths of exact, re-cased, missing, "." and ".." components, doubled and
// trailing separators, through folders, files and links (one dangling): whenever the exact
// path is given and opens, the full resolution gives the same host path; "." and ".." are
// never given exactly.
TEST_F(DeviceRootTest, TheExactPathThatOpensIsTheResolvedOne) {
    tmp_.Link(tmp_ / "nowhere", "root/Windows/gone.ttf");
    tmp_.Link(root_ + "/Windows", "root/Fonts");
    const char16_t* const parts[] = {u"Windows", u"WINDOWS", u"Arial.TTF", u"arial.ttf",
                                     u"Sub Dir",  u"\u00c4rger.txt", u"Case", u"README.txt",
                                     u"readme.TXT", u"top.txt", u"link", u"secret", u"Fonts",
                                     u"gone.ttf", u".", u"..", u"missing", u""};
    std::mt19937 rng(4242);
    int opened = 0;
    for (int n = 0; n < 4000; ++n) {
        std::u16string device;
        // Zero to four components, so the empty path occurs too. The empty part yields doubled
        // separators.
        const int count = int(rng() % 5);
        for (int i = 0; i < count; ++i) {
            device += rng() % 4 ? u"\\" : u"/";
            device += parts[rng() % (sizeof parts / sizeof *parts)];
        }
        if (rng() % 8 == 0) device += u"\\";
        char exact[kMaxHostPath];
        // A refusal is no failure here; the test judges just the paths that are given.
        if (!ExactDevicePath(device.data(), device.size(), exact)) continue;
        const std::string host = exact;
        // The added slash lets the search also find "." or ".." as the last component.
        for (const char* dots : {"/./", "/../"})
            EXPECT_EQ((host + "/").find(dots), std::string::npos) << host;
        // A read-only open works for folders as well as files, but fails for the dangling link,
        // which is then skipped.
        const int fd = open(exact, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        close(fd);
        ++opened;
        EXPECT_EQ(Resolve(device), exact) << std::string(device.begin(), device.end());
    }
    // Keeps the test from passing without having compared anything, as it would if the exact path
    // were always refused.
    EXPECT_GT(opened, 100);
}
