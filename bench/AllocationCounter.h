// Counts our own heap allocations, to show that a warm frame makes none (SDL's own
// buffers are not counted). Include in exactly one file of a benchmark program: it
// replaces the global operator new and delete. GCC cannot see that the new and delete
// here belong together.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace BenchSupport {
inline std::atomic<long long> allocations{0};
}  // namespace BenchSupport

void* operator new(std::size_t size) {
    BenchSupport::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
