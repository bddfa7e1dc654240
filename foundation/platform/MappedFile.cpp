// Read-only mapped files over POSIX open and mmap.
//
// A file handle owns a descriptor opened for reading. A mapping owns a duplicate of it and
// the size it covers. As on the device, closing a mapping also closes the file handle it was
// made from, if that is still open; closing the file first is fine too. A view is its own
// mmap and outlives both handles until KXUnmapViewOfFile.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "foundation/Memory.h"
#include "foundation/platform/ArrayGrowth.h"
#include "foundation/platform/DeviceRoot.h"
#include "foundation/platform/HandleTable.h"
#include "foundation/platform/WideString.h"
#include "kx5platform.h"

namespace kx5::platform {

namespace {

struct OpenFile {
    int fd;
};

struct Mapping {
    int fd;
    uint64_t size;
    uintptr_t file;  // the file handle it was made from; closed with the mapping
};

struct View {
    const void* address;  // what the caller got
    void* base;           // what mmap returned
    size_t length;
};

// The views of every thread, changed under this lock.
std::mutex viewLock;
View* views = nullptr;
size_t viewCount = 0;
size_t viewCapacity = 0;

uintptr_t ToId(HANDLE h) { return reinterpret_cast<uintptr_t>(h); }
HANDLE ToHandle(uintptr_t id) { return reinterpret_cast<HANDLE>(id); }

bool CloseFile(uintptr_t id) {
    OpenFile* file = static_cast<OpenFile*>(RemoveHandle(id, HandleKind::File));
    if (!file) return false;
    close(file->fd);
    Delete(file);
    return true;
}

}  // namespace

}  // namespace kx5::platform

using namespace kx5;
using namespace kx5::platform;

extern "C" {

KX5_API HANDLE KXCreateFileForMappingW(LPCWSTR name, DWORD access, DWORD /*share*/,
                                       SECURITY_ATTRIBUTES* /*security*/, DWORD creation,
                                       DWORD /*flags*/, HANDLE /*templateFile*/) {
    // Read access only, to a file that exists: the model has no way to write.
    if (!name || access != GENERIC_READ || creation != OPEN_EXISTING) return INVALID_HANDLE_VALUE;
    // The exact name first: one lookup by the host instead of one per component.
    char host[kMaxHostPath];
    const size_t length = WideLength(name);
    int fd = ExactDevicePath(name, length, host) ? open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                                                 : -1;
    if (fd < 0) {
        if (!ResolveDevicePath(name, length, host)) return INVALID_HANDLE_VALUE;
        fd = open(host, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) return INVALID_HANDLE_VALUE;
    struct stat info;
    OpenFile* file = nullptr;
    uintptr_t id = 0;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (file = New<OpenFile>())) {
        file->fd = fd;
        id = AddHandle(HandleKind::File, file);
    }
    if (!id) {
        Delete(file);
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    return ToHandle(id);
}

KX5_API DWORD KXGetFileSize(HANDLE handle, DWORD* sizeHigh) {
    OpenFile* file = static_cast<OpenFile*>(LookupHandle(ToId(handle), HandleKind::File));
    struct stat info;
    if (!file || fstat(file->fd, &info) != 0) return INVALID_FILE_SIZE;
    uint64_t size = uint64_t(info.st_size);
    if (sizeHigh) *sizeHigh = DWORD(size >> 32);
    return DWORD(size);
}

KX5_API HANDLE KXCreateFileMappingW(HANDLE handle, SECURITY_ATTRIBUTES* /*security*/, DWORD protect,
                                    DWORD maxSizeHigh, DWORD maxSizeLow, LPCWSTR /*name*/) {
    OpenFile* file = static_cast<OpenFile*>(LookupHandle(ToId(handle), HandleKind::File));
    if (!file || protect != PAGE_READONLY) return nullptr;
    struct stat info;
    if (fstat(file->fd, &info) != 0) return nullptr;
    uint64_t fileSize = uint64_t(info.st_size);
    uint64_t size = (uint64_t(maxSizeHigh) << 32) | maxSizeLow;
    if (size == 0) size = fileSize;
    // A read-only mapping cannot grow the file, and an empty one cannot be made.
    if (size == 0 || size > fileSize) return nullptr;

    Mapping* mapping = New<Mapping>();
    if (!mapping) return nullptr;
    mapping->fd = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
    mapping->size = size;
    mapping->file = ToId(handle);
    uintptr_t id = mapping->fd >= 0 ? AddHandle(HandleKind::Mapping, mapping) : 0;
    if (!id) {
        if (mapping->fd >= 0) close(mapping->fd);
        Delete(mapping);
        return nullptr;
    }
    return ToHandle(id);
}

KX5_API void* KXMapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                              size_t bytes) {
    Mapping* mapping = static_cast<Mapping*>(LookupHandle(ToId(handle), HandleKind::Mapping));
    if (!mapping || access != FILE_MAP_READ) return nullptr;
    uint64_t offset = (uint64_t(offsetHigh) << 32) | offsetLow;
    if (offset >= mapping->size) return nullptr;
    uint64_t available = mapping->size - offset;
    if (bytes == 0) bytes = size_t(available);
    if (bytes > available || available > uint64_t(SIZE_MAX)) return nullptr;

    // mmap wants a page-aligned offset; the view starts `slack` bytes into the pages.
    uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    size_t slack = size_t(offset % page);
    if (bytes > SIZE_MAX - slack) return nullptr;
    std::lock_guard<std::mutex> lock(viewLock);
    if (!GrowArray(views, viewCapacity, viewCount + 1)) return nullptr;
    void* base =
        mmap(nullptr, slack + bytes, PROT_READ, MAP_SHARED, mapping->fd, off_t(offset - slack));
    if (base == MAP_FAILED) return nullptr;
    void* address = static_cast<char*>(base) + slack;
    views[viewCount++] = View{address, base, slack + bytes};
    return address;
}

KX5_API BOOL KXUnmapViewOfFile(const void* address) {
    std::lock_guard<std::mutex> lock(viewLock);
    for (size_t i = 0; i < viewCount; ++i) {
        if (views[i].address != address) continue;
        munmap(views[i].base, views[i].length);
        views[i] = views[--viewCount];
        return TRUE;
    }
    return FALSE;
}

KX5_API BOOL KXCloseHandle(HANDLE handle) {
    uintptr_t id = ToId(handle);
    if (CloseFile(id)) return TRUE;
    Mapping* mapping = static_cast<Mapping*>(RemoveHandle(id, HandleKind::Mapping));
    if (!mapping) return FALSE;
    close(mapping->fd);
    CloseFile(mapping->file);
    Delete(mapping);
    return TRUE;
}

}  // extern "C"
