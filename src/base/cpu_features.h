// Which instruction-set extensions the processor has and the kernel lets a
// program use, for code that picks a faster path once at its first call.
//
// The answers come from the record the C library fills in while it loads the
// program (<sys/platform/x86.h>, glibc 2.33 and later), not from CPUID of our
// own: under a hypervisor each CPUID may trap and cost microseconds, and
// __builtin_cpu_init issues several of them at start-up. The record's
// "active" bits also take in what the operating system enables (the YMM and
// ZMM register state), so a set bit means the instructions can run here.
//
// Reading the record is cheap (a call into the C library that returns a
// pointer), but callers are expected to ask once and keep their choice.
#pragma once

#if defined(__x86_64__) && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
#if defined(__clang__) && !defined(_Bool)
// The header declares its functions with C's _Bool, which g++ takes in C++
// as an extension and clang++ does not: the same type under its C++ name.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define AVISTOR_CPU_FEATURES_FROM_LIBC 1
#endif
#endif

namespace base {

enum class CpuFeature {
  kSsse3,
  kSse41,
  kAvx2,
  kBmi2,
  kPclmulqdq,   // carry-less multiply of 64-bit halves in XMM registers
  kVpclmulqdq,  // the same in YMM (with AVX) and ZMM (with AVX-512) registers
  kAvx512f,
  kAvx512bw,
  kAvx512vl,
};

// True when the processor has `feature` and the program may use it; always
// false where the C library keeps no such record (other architectures, older
// C libraries), so that only the portable paths run there.
inline bool CpuHas(CpuFeature feature) {
#ifdef AVISTOR_CPU_FEATURES_FROM_LIBC
  switch (feature) {
    case CpuFeature::kSsse3:
      return CPU_FEATURE_ACTIVE(SSSE3);
    case CpuFeature::kSse41:
      return CPU_FEATURE_ACTIVE(SSE4_1);
    case CpuFeature::kAvx2:
      return CPU_FEATURE_ACTIVE(AVX2);
    case CpuFeature::kBmi2:
      return CPU_FEATURE_ACTIVE(BMI2);
    case CpuFeature::kPclmulqdq:
      return CPU_FEATURE_ACTIVE(PCLMULQDQ);
    case CpuFeature::kVpclmulqdq:
      return CPU_FEATURE_ACTIVE(VPCLMULQDQ);
    case CpuFeature::kAvx512f:
      return CPU_FEATURE_ACTIVE(AVX512F);
    case CpuFeature::kAvx512bw:
      return CPU_FEATURE_ACTIVE(AVX512BW);
    case CpuFeature::kAvx512vl:
      return CPU_FEATURE_ACTIVE(AVX512VL);
  }
  return false;
#else
  (void)feature;
  return false;
#endif
}

}  // namespace base
