// A hint to start loading a cache line that the code reaches soon, so that the loads of several
// scattered records overlap instead of waiting one after another. It changes no state: a wrong
// or useless hint costs a little memory traffic, never a result.
//
// On x86-64 the instruction is written out because GCC 12 drops __builtin_prefetch from some
// inlined code (a conditional prefetch after inlining). Called from any thread.
#pragma once

namespace zep {

// Starts loading the cache line of `address`, which must point into valid memory.
inline void prefetch_line(const void* address) {
#if defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address);
#endif
}

}  // namespace zep
