// Saves through both image exports replace their file whole: a link at the name is replaced
// rather than followed, a failed write leaves the old file and no temporary file, and a name
// that is a device or FIFO (or links to one) is refused without touching it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/platform/PlatformTesting.h"
#include "kx5gdip.h"
#include "kx5platform.h"
#include "tests/foundation/platform/PlatformTestSupport.h"

namespace kx5::test {
namespace {

using kx5::testing::ScopedDeviceRoot;
using kx5::testing::TempDir;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One way to save a picture to `name` in `folder`: true when the export reports success.
struct Saver {
    const char* what;
    const char* name;
    bool (*save)(const std::string& folder, const char* name);
};

bool SaveDc(const std::string& folder, const char* name) {
    Section s(24, 5, 3);
    for (int x = 0; x < 5; ++x) KXSetPixel(s.dc, x, 1, RGB(x * 50, 9, 200));
    return KXSaveDCImage(s.dc, (folder + "/" + name).c_str()) == TRUE;
}

bool SaveBitmap(const std::string& folder, const char* name) {
    DibInfo info = MakeInfo(24, 5, 3);
    std::vector<uint8_t> pixels(16 * 3, 0x5A);
    GpBitmap* bitmap = nullptr;
    if (KXGdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(&info), pixels.data(),
                                     &bitmap) != Ok) {
        return false;
    }
    ScopedDeviceRoot root(folder);
    std::u16string path = u"\\";
    for (const char* c = name; *c; ++c) path += char16_t(*c);
    GpImage* image = reinterpret_cast<GpImage*>(bitmap);
    const GpStatus status = KXGdipSaveImageToFile(image, path.c_str(), nullptr, nullptr);
    KXGdipDisposeImage(image);
    EXPECT_TRUE(status == Ok || status == Win32Error) << status;
    return status == Ok;
}

std::vector<Saver> Savers() {
    std::vector<Saver> savers = {{"KXSaveDCImage", "out.bmp", SaveDc},
                                 {"KXGdipSaveImageToFile", "out.bmp", SaveBitmap}};
#ifdef KX5_HAVE_PNG
    savers.push_back({"KXSaveDCImage", "out.png", SaveDc});
    savers.push_back({"KXGdipSaveImageToFile", "out.png", SaveBitmap});
#endif
    return savers;
}

bool LooksSaved(const std::string& bytes, const char* name) {
    const bool png = std::string(name).find(".png") != std::string::npos;
    return bytes.size() > 8 && bytes.compare(0, png ? 4 : 2, png ? "\x89PNG" : "BM") == 0;
}

TEST(ReplaceFile, ALinkAtTheNameIsReplacedNotFollowed) {
    for (const Saver& s : Savers()) {
        SCOPED_TRACE(std::string(s.what) + " " + s.name);
        TempDir tmp;
        const std::string outside = tmp.Write("outside/keep.bin", "not an image");
        tmp.MakeDir("root");
        tmp.Link(outside, std::string("root/") + s.name);
        ASSERT_TRUE(s.save(tmp / "root", s.name));
        struct stat info;
        ASSERT_EQ(lstat((tmp / "root/" + s.name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_TRUE(LooksSaved(Contents(tmp / "root/" + s.name), s.name));
        EXPECT_EQ(Contents(outside), "not an image");
        EXPECT_EQ(Entries(tmp / "root"), std::vector<std::string>{s.name});
        // A dangling link is replaced the same way and makes nothing where it pointed.
        ASSERT_EQ(unlink((tmp / "root/" + s.name).c_str()), 0);
        tmp.Link(tmp / "outside/made.bin", std::string("root/") + s.name);
        ASSERT_TRUE(s.save(tmp / "root", s.name));
        EXPECT_EQ(Entries(tmp / "outside"), std::vector<std::string>{"keep.bin"});
    }
}

TEST(ReplaceFile, ANewFileHasTheModeOfAnyNewFile) {
    const mode_t old = umask(022);
    for (const Saver& s : Savers()) {
        SCOPED_TRACE(std::string(s.what) + " " + s.name);
        TempDir tmp;
        ASSERT_TRUE(s.save(tmp.path(), s.name));
        struct stat info;
        ASSERT_EQ(stat((tmp / s.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u);
    }
    umask(old);
}

// Writes beyond a few bytes fail (a file size limit stands for a full disk), so every save
// fails part way through its file.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldSignal_);
    }

  private:
    rlimit old_;
    void (*oldSignal_)(int);
};

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    for (const Saver& s : Savers()) {
        SCOPED_TRACE(std::string(s.what) + " " + s.name);
        TempDir tmp;
        const std::string old(300, 'o');
        tmp.Write(s.name, old);
        {
            FileSizeLimit limit(20);
            EXPECT_FALSE(s.save(tmp.path(), s.name));
        }
        EXPECT_EQ(Contents(tmp / s.name), old);
        EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{s.name});
    }
}

TEST(ReplaceFile, NamesOfDevicesFifosAndFoldersAreRefusedUntouched) {
    for (const Saver& s : Savers()) {
        SCOPED_TRACE(std::string(s.what) + " " + s.name);
        TempDir tmp;
        // /dev/full through a link: nothing is written to it and the link stays.
        tmp.Link("/dev/full", s.name);
        EXPECT_FALSE(s.save(tmp.path(), s.name));
        char target[64] = {};
        ASSERT_GT(readlink((tmp / s.name).c_str(), target, sizeof target - 1), 0);
        EXPECT_STREQ(target, "/dev/full");
        struct stat info;
        ASSERT_EQ(stat("/dev/full", &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
        EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{s.name});
        ASSERT_EQ(unlink((tmp / s.name).c_str()), 0);

        // A FIFO is neither opened (which would wait for a reader) nor replaced.
        ASSERT_EQ(mkfifo((tmp / s.name).c_str(), 0644), 0);
        EXPECT_FALSE(s.save(tmp.path(), s.name));
        ASSERT_EQ(lstat((tmp / s.name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        ASSERT_EQ(unlink((tmp / s.name).c_str()), 0);

        // A folder, directly or through a link.
        tmp.MakeDir(std::string(s.name) + "/inside");
        EXPECT_FALSE(s.save(tmp.path(), s.name));
        EXPECT_EQ(Entries(tmp / s.name), std::vector<std::string>{"inside"});
        tmp.Link(tmp / s.name, "link.bmp");
        EXPECT_FALSE(s.save(tmp.path(), "link.bmp"));
        EXPECT_EQ(Entries(tmp.path()), (std::vector<std::string>{"link.bmp", s.name}));
    }
}

TEST(ReplaceFile, AFolderThatTakesNoNewFileFailsAndKeepsItsFile) {
    for (const Saver& s : Savers()) {
        SCOPED_TRACE(std::string(s.what) + " " + s.name);
        // /proc takes no new file, even from the superuser.
        EXPECT_FALSE(s.save("/proc", s.name));
        if (geteuid() == 0) continue;  // mode bits do not stop the superuser
        TempDir tmp;
        tmp.Write(std::string("ro/") + s.name, "old");
        ASSERT_EQ(chmod((tmp / "ro").c_str(), 0555), 0);
        EXPECT_FALSE(s.save(tmp / "ro", s.name));
        EXPECT_EQ(Contents(tmp / "ro/" + s.name), "old");
        EXPECT_EQ(Entries(tmp / "ro"), std::vector<std::string>{s.name});
        chmod((tmp / "ro").c_str(), 0755);
    }
}

}  // namespace
}  // namespace kx5::test
