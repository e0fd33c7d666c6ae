// The SSE2 or NEON forms of the grouped loops, and on x86 the choice between
// them and the AVX2 forms of group_scans_avx2.cpp, made at every call from
// what the processor offers.

#include "engine/simd/group_scans.h"

#include <algorithm>

#include "engine/engine.h"

#if defined(__SSE2__)
namespace sse2 {
#include "engine/simd/examine_scan.inc"
#include "engine/simd/comb_scan.inc"
}  // namespace sse2
#elif defined(__aarch64__)
namespace neon {
#include "engine/simd/examine_scan.inc"
#include "engine/simd/comb_scan.inc"
}  // namespace neon
#endif

#if defined(ROKINA_AVX2_GROUPS)
namespace avx2 {
ExamineScan ScanExamineGroups(const ExamineRows& rows);
CombScan ScanCombGroups(const CombFrame& frame);
}  // namespace avx2
#endif

#if defined(ROKINA_PIXEL_GROUPS)
ExamineScan ScanExamineGroups(const ExamineRows& rows) {
#if defined(ROKINA_AVX2_GROUPS)
    if (__builtin_cpu_supports("avx2")) return avx2::ScanExamineGroups(rows);
#endif
    return pixel_groups::ScanExamineGroups(rows);
}

CombScan ScanCombGroups(const CombFrame& frame) {
#if defined(ROKINA_AVX2_GROUPS)
    if (__builtin_cpu_supports("avx2")) return avx2::ScanCombGroups(frame);
#endif
    return pixel_groups::ScanCombGroups(frame);
}
#endif

const char* GroupScanPath() {
#if defined(ROKINA_AVX2_GROUPS)
    if (__builtin_cpu_supports("avx2")) return "grouped AVX2";
#endif
#if defined(ROKINA_PIXEL_GROUPS)
    return pixel_groups::kPathName;
#else
    return "per-pixel";
#endif
}
