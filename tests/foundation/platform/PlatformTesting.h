// Scratch folders, device roots and environment variables for the platform tests; each
// object undoes its change when it goes out of scope.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "kx5platform.h"

namespace kx5::testing {

class TempDir {
  public:
    TempDir() {
        char name[] = "/tmp/kx5platform-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Writes `bytes` to the file `relative`, creating its folders; returns its full path.
    std::string Write(const std::string& relative, const std::string& bytes) const {
        std::string full = *this / relative;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }
    std::string MakeDir(const std::string& relative) const {
        std::filesystem::create_directories(*this / relative);
        return *this / relative;
    }
    void Link(const std::string& target, const std::string& relative) const {
        std::filesystem::create_symlink(target, *this / relative);
    }

  private:
    std::string path_;
};

class ScopedDeviceRoot {
  public:
    explicit ScopedDeviceRoot(const std::string& folder) { KXSetDeviceRoot(folder.c_str()); }
    ~ScopedDeviceRoot() { KXSetDeviceRoot(nullptr); }
};

// Sets (or with no value unsets) an environment variable for the scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace kx5::testing
