/*
 * Keeps the real calls in a constant table, hands out a replaceable copy, and closes owned
 * descriptors.
 */
#include "platform/system/posix/system_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform::posix {
namespace {

// The variadic ::open does not fit the table's three-argument pointer.
int openFile(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

const SystemCalls kReal = {
    openFile, ::write, ::fsync, ::rename, ::linkat, ::unlink, ::flock, ::mkostemp, ::pipe2, ::fork,
};

} // namespace

const SystemCalls& realSystemCalls()
{
    return kReal;
}

SystemCalls& systemCalls()
{
    static SystemCalls calls = kReal;
    return calls;
}

Descriptor::~Descriptor()
{
    // 0 is a valid descriptor; a negative one means none held.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace platform::posix
