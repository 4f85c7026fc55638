#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> failingSize{0}; // 0: none
std::atomic<int> toSkip{0};
std::atomic<bool> failed{false};

} // namespace

namespace testsupport {

void failAllocation(std::size_t bytes, int skip)
{
    failed = false;
    toSkip = skip;
    failingSize = bytes;
}

bool allocationFailed()
{
    return failed;
}

} // namespace testsupport

void* operator new(std::size_t size)
{
    if (size != 0 && size == failingSize.load(std::memory_order_relaxed) && toSkip.fetch_sub(1) == 0) {
        failingSize = 0;
        failed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
