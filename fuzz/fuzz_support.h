#pragma once
// What every fuzz target shares: a private working directory per process
// (in $TMPDIR, else in memory in /dev/shm), with its own Wine prefix and
// settings directory, and the input written to a file that the readers open
// as the program does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzzsupport {

class WorkDir {
public:
    WorkDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0)
            base = "/tmp";
        std::string templ = base + "/klippvy-fuzz-XXXXXX";
        if (!::mkdtemp(templ.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = templ;
        ::setenv("WINEPREFIX", (path_ + "/prefix").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
        std::filesystem::create_directories(path_ + "/prefix");
        std::filesystem::create_directories(path_ + "/config/klippvy");
    }
    ~WorkDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The one working directory of this process, removed at exit.
inline WorkDir& workDir()
{
    static WorkDir dir;
    return dir;
}

inline void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::perror(path.c_str());
        std::abort();
    }
}

// A property of the reader that must hold for every input.
#define FUZZ_CHECK(cond)                                                                      \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);     \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

} // namespace fuzzsupport
