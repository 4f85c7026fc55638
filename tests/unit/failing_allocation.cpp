/*
 * Stands in for the program's global operator new and delete with malloc and free, and can make
 * one chosen allocation throw std::bad_alloc. failAllocation sets three shared atomics, allocate
 * counts down on each request of that size and disarms itself as it fails, and allocationFailed
 * reads the outcome.
 */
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

// Every form of new and delete but the aligned ones is replaced, so that
// none is paired with a sanitizer's own.
namespace {

void* allocate(std::size_t size)
{
    // Only requests of the armed size move the count: with skip 2 it reads 2, 1, 0, and the third
    // such request throws.
    if (size != 0 && size == failingSize.load(std::memory_order_relaxed) && toSkip.fetch_sub(1) == 0) {
        failingSize = 0;
        failed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhausted memory, so one byte is asked for.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
