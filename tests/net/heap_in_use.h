#pragma once
// The bytes the process holds on its heap now: what the allocator handed
// out and got not back (the address sanitizer's count in its build).

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
inline int64_t HeapInUse() {
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
}
#else
#include <malloc.h>
inline int64_t HeapInUse() { return static_cast<int64_t>(mallinfo2().uordblks); }
#endif
