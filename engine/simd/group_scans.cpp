// The SSE2 forms of the grouped loops, and the choice between them and the
// AVX2 forms of group_scans_avx2.cpp, made at every call from what the
// processor offers.

#include "engine/simd/group_scans.h"

#include <algorithm>

#include "engine/simd/sse2_group.h"
#include "engine/engine.h"

#if defined(ROKINA_PIXEL_GROUPS)
namespace sse2 {
#include "engine/simd/examine_scan.inc"
#include "engine/simd/comb_scan.inc"
}  // namespace sse2

#if defined(ROKINA_AVX2_GROUPS)
namespace avx2 {
ExamineScan ScanExamineGroups(const ExamineRows& rows);
CombScan ScanCombGroups(const CombFrame& frame);
}  // namespace avx2
#endif

ExamineScan ScanExamineGroups(const ExamineRows& rows) {
#if defined(ROKINA_AVX2_GROUPS)
    if (__builtin_cpu_supports("avx2")) return avx2::ScanExamineGroups(rows);
#endif
    return sse2::ScanExamineGroups(rows);
}

CombScan ScanCombGroups(const CombFrame& frame) {
#if defined(ROKINA_AVX2_GROUPS)
    if (__builtin_cpu_supports("avx2")) return avx2::ScanCombGroups(frame);
#endif
    return sse2::ScanCombGroups(frame);
}

#endif
