#pragma once

// The grouped inner loops of the column pass and the comb measure: whole
// groups of pixels at a time, with the widest vectors the processor offers
// (AVX2 when it has it, else SSE2). What is left of a row past the last whole
// group belongs to the per-pixel code of the callers.

#include <cstdint>

#include "host/pixel_yc.h"

// The source rows around row k that the column pass reads (the rows a line
// step and two line steps up and down are only read when the row is
// repairable), the work row it writes, and row k of the neighbour frames,
// which the scan fetches ahead into the cache where it finds candidates.
struct ExamineRows {
    const PixelYC* up2;
    const PixelYC* up;
    const PixelYC* here;
    const PixelYC* down;
    const PixelYC* down2;
    PixelYC* work;
    const PixelYC* prev;
    const PixelYC* next;
    int32_t width;
    bool repairable;
    bool field_mode;
};

inline constexpr int32_t kMaxGroupCandidates = 64;

struct ExamineScan {
    int32_t end;         // the first column not yet copied
    bool finished;       // no whole group is left from `end` on
    bool negative;       // some luma of the copied groups is below 0
    int32_t candidates;  // entries written to the candidate list
};

// Copies the whole groups of row `here` from column x on into `work` with
// negative lumas raised to 0, and lists, in increasing order, the columns
// whose profile has the shape of a spike (the spike and sign-pattern tests
// of the column pass). Stops early, unfinished, before the list of
// kMaxGroupCandidates entries could overflow. Needs 0 <= spike_level <= 32767.
ExamineScan ScanExamineGroups(const ExamineRows& rows, int32_t x, int32_t* candidates);

// Source rows j - 3 ... j + 3 for the comb measure of row j, and the luma of
// the judgement map's row j (nullptr when no map is written).
struct CombRows {
    const PixelYC* row[7];
    PixelYC* map;
    int32_t width;
};

struct CombScan {
    int32_t end;   // the first column not yet measured
    int32_t hits;  // comb hits in the measured columns
};

// Measures the whole groups of row j and, with a map, writes each pixel's
// strength (0 where there is no hit). Needs 0 <= comb_level <= 32767.
CombScan ScanCombGroups(const CombRows& rows);

// Whether the grouped loops exist in this build, and whether they include
// the AVX2 forms: x86 builds with GCC, whose target pragma compiles them for
// AVX2 inside an otherwise SSE2 program (clang does not take it), unless
// ROKINA_NO_AVX2 asks for SSE2 alone.
#if defined(__SSE2__)
inline constexpr bool kHaveGroupScans = true;
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(ROKINA_NO_AVX2)
#define ROKINA_AVX2_GROUPS 1
#endif
#else
inline constexpr bool kHaveGroupScans = false;
#endif
