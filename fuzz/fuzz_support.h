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

#include "test_support.h"

namespace fuzzsupport {

// In $TMPDIR, else in memory in /dev/shm where it can be written, else /tmp.
inline std::filesystem::path workBase()
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/dev/shm";
    return ::access(base.c_str(), W_OK) == 0 ? base : "/tmp";
}

// The shared sandbox, with its prefix and settings directories made.
class WorkDir {
public:
    WorkDir() : sandbox_(workBase())
    {
        std::filesystem::create_directories(sandbox_.prefix());
        std::filesystem::create_directories(sandbox_.config() / "klippvy");
    }

    std::string path() const { return sandbox_.path().string(); }
    std::string file(const std::string& name) const { return sandbox_.file(name); }

private:
    testsupport::Sandbox sandbox_;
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
