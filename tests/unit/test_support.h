#pragma once
// Shared helpers of the tests, benchmarks and fuzz targets: temporary
// directories, environment variables set for one test, a sandbox of its own
// Wine prefix and settings, and files written in one call.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#ifdef _WIN32
#include "win32_registry_support.h"
#endif

namespace testsupport {

// A path as the platform layer takes it (UTF-8), and back: on Windows the
// narrow form of a path is the ANSI code page, not UTF-8.
inline std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path fsPath(const std::string& utf8Path)
{
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

class TempDir {
public:
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path())
    {
        std::random_device rd;
        for (;;) {
            path_ = base / ("klippvy-test-" + std::to_string(rd()));
            if (std::filesystem::create_directory(path_))
                break;
        }
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return utf8(path_ / fsPath(name)); }

private:
    std::filesystem::path path_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(name, value.c_str());
    }
    ~ScopedEnv() { set(name_, old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // No value removes the variable; on Windows so does an empty one.
    static void set(const char* name, const char* value)
    {
#ifdef _WIN32
        ::_putenv_s(name, value ? value : "");
#else
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
#endif
    }

    const char* name_;
    std::optional<std::string> old_;
};

// A temporary directory with a Wine prefix (prefix/) and a settings
// directory (config/) of its own, which WINEPREFIX and XDG_CONFIG_HOME name
// while it lives, so nothing reads or writes the user's registry. Neither
// directory is made. On Windows the process gets a private registry
// instead.
class Sandbox {
public:
    explicit Sandbox(const std::filesystem::path& base = std::filesystem::temp_directory_path())
        : dir_(base),
          prefixEnv_("WINEPREFIX", utf8(prefix())),
          configEnv_("XDG_CONFIG_HOME", utf8(config()))
    {
    }

    const TempDir& dir() const { return dir_; }
    const std::filesystem::path& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::filesystem::path prefix() const { return dir_.path() / "prefix"; }
    std::filesystem::path config() const { return dir_.path() / "config"; }

private:
    TempDir dir_;
    ScopedEnv prefixEnv_;
    ScopedEnv configEnv_;
#ifdef _WIN32
    win32test::PrivateRegistry registry_;
#endif
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(fsPath(path).parent_path());
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(fsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
