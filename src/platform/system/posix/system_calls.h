#pragma once
// The system calls through which the settings writer and the program starter
// reach the system, so that a test can make any of them fail. Everything
// else calls the system directly.
#include <sys/types.h>

namespace platform::posix {

struct SystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t count);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*linkat)(int fromDir, const char* from, int toDir, const char* to, int flags);
    int (*unlink)(const char* path);
    int (*flock)(int fd, int operation);
    int (*mkostemp)(char* pattern, int flags);
    int (*pipe2)(int* ends, int flags);
    pid_t (*fork)();
};

// The calls in use; a test may replace members and must restore them.
SystemCalls& systemCalls();
// The real ones.
const SystemCalls& realSystemCalls();

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace platform::posix
