#pragma once
// Counts every operator new of the test program, for tests that pin "a steady
// frame does not touch the heap". Include it in exactly one source file of a test
// program: it replaces the global operator new and delete in all their plain, nothrow
// and array forms.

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
// The nothrow and array forms come from the same malloc-based family: some libraries (the
// GL driver's shader compiler among them) allocate with one form and free with another,
// which the sanitizer reports as a mismatch if the forms come from different families.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  heap_test::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
