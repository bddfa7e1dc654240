/*
 * Begin vets the target and opens a temporary file, the caller writes through File(), and Commit
 * or Abandon ends the attempt. file_ and temp_ carry the state between these calls: Commit fails
 * at once without an open file_, and Abandon unlinks whatever temp_ names. Both clear the two, so
 * the object can Begin again.
 */
#include "foundation/platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kx5::platform {

namespace {

constexpr int kTries = 64;  // temporary names tried before giving up

// Shared by all FileReplacement objects in the process; atomic so that concurrent Begin calls draw
// different numbers.
std::atomic<unsigned> nextName{0};

// Whether the entry at `target` may be replaced: missing, a regular file, or a symbolic link
// that leads to a regular file or to nothing.
bool Replaceable(const char* target) {
    struct stat info;
    if (lstat(target, &info) != 0) return errno == ENOENT;
    if (S_ISREG(info.st_mode)) return true;
    if (!S_ISLNK(info.st_mode)) return false;
    if (stat(target, &info) != 0) return errno == ENOENT;  // dangling
    return S_ISREG(info.st_mode);
}

}  // namespace

bool FileReplacement::Begin(const char* target) {
    Abandon();
    const size_t length = std::strlen(target);
    if (length == 0 || target[length - 1] == '/' || length >= sizeof target_) return false;
    if (!Replaceable(target)) return false;
    const char* slash = std::strrchr(target, '/');
    // For "out/a.bmp" the slash is at 3, so folder is 4 and the temporary path starts with "out/".
    // Staying in that folder matters because rename cannot cross file systems.
    const size_t folder = slash ? size_t(slash - target) + 1 : 0;  // "dir/" or ""
    for (int i = 0; i < kTries; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, ".kx5-%ld-%u.tmp", long(getpid()), nextName++);
        const size_t nameLength = std::strlen(name);
        if (folder + nameLength >= sizeof temp_) return false;
        std::memcpy(temp_, target, folder);
        std::memcpy(temp_ + folder, name, nameLength + 1);
        const int fd = open(temp_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            temp_[0] = 0;
            return false;
        }
        file_ = fdopen(fd, "wb");
        if (!file_) {
            close(fd);
            unlink(temp_);
            temp_[0] = 0;
            return false;
        }
        std::memcpy(target_, target, length + 1);
        return true;
    }
    temp_[0] = 0;
    return false;
}

bool FileReplacement::Commit() {
    if (!file_) return false;
    // fclose flushes buffered data, so a full disk may show only here; renaming before it succeeds
    // could put a truncated file over the target.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (closed && std::rename(temp_, target_) == 0) {
        temp_[0] = 0;
        return true;
    }
    unlink(temp_);
    temp_[0] = 0;
    return false;
}

void FileReplacement::Abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (temp_[0]) unlink(temp_);
    temp_[0] = 0;
}

}  // namespace kx5::platform
