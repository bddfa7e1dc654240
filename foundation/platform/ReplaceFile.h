// ReplaceFile: a file written whole under a temporary name beside its target, then renamed
// over it, so a save never leaves a half-written file and never writes through what the
// target name already is.
//
// - The temporary file is made in the target's folder with O_EXCL under a name of its own
//   (".kx5-<process>-<n>.tmp"), with the mode of any new file (0666 less the umask).
// - A target that is a regular file, a symbolic link to one or a dangling link is replaced:
//   the name then holds a new regular file; a link is replaced, never followed, so the file
//   it pointed to is unchanged. A target that is, or links to, anything else (a folder, a
//   device, a FIFO, a socket) is refused before anything is made.
// - On any failure the temporary file is removed and the target is as it was.
#pragma once

#include <cstdio>

#include "foundation/platform/DeviceRoot.h"

namespace kx5::platform {

class FileReplacement {
  public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement() { Abandon(); }

    // Makes the temporary file for host path `target`. False (and nothing made) when the
    // target is refused, its folder takes no new file or the path is too long.
    bool Begin(const char* target);

    // The temporary file, to write from its start; null before Begin succeeds.
    FILE* File() const { return file_; }

    // Closes the temporary file and renames it over the target. False when closing or the
    // rename fails; the temporary file is then removed.
    bool Commit();

    // Closes and removes the temporary file, if there is one; the target is untouched.
    void Abandon();

  private:
    FILE* file_ = nullptr;
    char temp_[kMaxHostPath] = {};
    char target_[kMaxHostPath] = {};
};

}  // namespace kx5::platform
