#pragma once
// Counts every operator new of the test program, for tests that pin "a steady
// frame does not touch the heap". Include it in exactly one source file of a test
// program: it replaces the global operator new and delete.

#include <atomic>
#include <cstdlib>
#include <new>

namespace heap_test {
inline std::atomic<long> allocations{0};
}  // namespace heap_test

// g++ inlines these into callers and then takes the malloc/free pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  heap_test::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
