// The processor's vector instructions the pixel loops use: SSE2 wherever it
// is built for, and AVX2 paths beside it on x86-64, compiled for AVX2 alone
// and taken only where the processor has it.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRISEL_AVX2_PATHS 1
#endif

namespace brisel::raster {

#if defined(BRISEL_AVX2_PATHS)
// Asked once: the answer does not change while the process runs.
inline bool processorHasAVX2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
inline bool processorHasAVX2() { return false; }
#endif

}  // namespace brisel::raster
