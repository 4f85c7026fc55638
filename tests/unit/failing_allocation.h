#pragma once
// One allocation made to fail, for tests of what code does when memory runs
// out at a given place: the unit tests' operator new throws std::bad_alloc
// for the allocation of exactly `bytes` that follows `skip` others of that
// size, on any thread, once.
#include <cstddef>

namespace testsupport {

void failAllocation(std::size_t bytes, int skip = 0);
// Whether the allocation set to fail has failed; no allocation fails after.
bool allocationFailed();

} // namespace testsupport
