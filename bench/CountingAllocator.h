#pragma once
// A counting allocator for benchmarks: the program that includes this header (exactly one
// translation unit of it, the one that defines KV_COUNTING_ALLOCATOR_IMPL) takes over malloc,
// calloc, realloc and free, forwards them to the C library and counts the calls made on the
// thread that called AllocCounter::CountThisThread() (the main thread). C++ new and delete go
// through malloc, so they are counted too; so are allocations made inside SDL, fontconfig or
// SQLite on that thread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kvbench {

struct AllocCounts {
  uint64_t allocations = 0;  // malloc, calloc, and realloc that moved or created a block
  uint64_t bytes = 0;        // bytes asked for by those calls
  uint64_t frees = 0;
};

class AllocCounter {
 public:
  // Counts from now on the calling thread (other threads are never counted).
  static void CountThisThread();
  static AllocCounts Now();
  // Counts since `before` (Now() - before).
  static AllocCounts Since(const AllocCounts& before);
};

}  // namespace kvbench

#ifdef KV_COUNTING_ALLOCATOR_IMPL
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace kvbench {
namespace {
// Thread-local in the executable: reading it allocates nothing (local-exec TLS).
thread_local bool tCounted = false;
AllocCounts gCounts;
}  // namespace

void AllocCounter::CountThisThread() { tCounted = true; }
AllocCounts AllocCounter::Now() { return gCounts; }
AllocCounts AllocCounter::Since(const AllocCounts& b) {
  return {gCounts.allocations - b.allocations, gCounts.bytes - b.bytes, gCounts.frees - b.frees};
}
}  // namespace kvbench

extern "C" {
void* malloc(size_t n) noexcept {
  if (kvbench::tCounted) {
    ++kvbench::gCounts.allocations;
    kvbench::gCounts.bytes += n;
  }
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) noexcept {
  if (kvbench::tCounted) {
    ++kvbench::gCounts.allocations;
    kvbench::gCounts.bytes += a * b;
  }
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) noexcept {
  void* q = __libc_realloc(p, n);
  if (kvbench::tCounted && q != p) {
    ++kvbench::gCounts.allocations;
    kvbench::gCounts.bytes += n;
  }
  return q;
}
void free(void* p) noexcept {
  if (p && kvbench::tCounted) ++kvbench::gCounts.frees;
  __libc_free(p);
}
}
#endif
