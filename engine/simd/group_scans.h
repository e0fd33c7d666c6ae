#pragma once

// The grouped inner loops of the column pass and the comb measure: whole
// groups of pixels at a time, with the widest vectors the processor offers
// (AVX2 when it has it, else SSE2; NEON on ARM64). What is left of a row past
// the last whole group belongs to the per-pixel code of the callers.

#include <cstdint>

#include "engine/changed_rows.h"
#include "engine/neighbour_frame.h"
#include "engine/simd/pixel_groups.h"
#include "host/pixel_yc.h"

// The source rows around row k that the column pass reads (the rows a line
// step and two line steps up and down are only read when the row is
// repairable), the work row it writes, and the neighbour frames it compares
// row k with.
struct ExamineRows {
    const PixelYC* up2;
    const PixelYC* up;
    const PixelYC* here;
    const PixelYC* down;
    const PixelYC* down2;
    PixelYC* work;
    const NeighbourFrame* prev;
    const NeighbourFrame* next;
    NeighbourGeometry geometry;  // of the frame and its neighbours
    int32_t row;             // k
    int32_t line_step;
    int32_t width;
    bool repairable;
    bool field_mode;
    int32_t spike_level;
    int32_t still_level;
    // When not null, the flags of the row's chunks of kChangeChunk pixels:
    // set to 1 for each chunk where a luma of `here` is below 0.
    uint8_t* negative_chunks;
};

struct ExamineScan {
    int32_t end;         // the first column not examined
    bool negative;       // some luma of the examined groups is below 0
    // The marks of the examined groups lie in columns marks_from ... marks_to - 1
    // (marks_from > marks_to when there is none).
    int32_t marks_from;
    int32_t marks_to;
    // The provisional repairs that are no marks (a proposed luma of 0 or
    // less: they stay as written) lie in columns kept_from ... kept_to - 1.
    int32_t kept_from;
    int32_t kept_to;
};

// The column pass on the whole groups of row `here`: copies them into `work`
// with negative lumas raised to 0 and writes the provisional repair of every
// pixel whose profile has the shape of a spike and that differs from both
// neighbour frames. Needs 0 <= rows.spike_level <= 32767.
ExamineScan ScanExamineGroups(const ExamineRows& rows);

// The frame the comb measure reads (rows `stride` pixels apart) and its
// judgement map (nullptr when no map is written).
struct CombFrame {
    const PixelYC* image;
    PixelYC* map;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t comb_level;
};

struct CombScan {
    int32_t end;   // the first column not yet measured
    int32_t hits;  // comb hits in the measured columns
};

// Measures every row of the whole groups from column 0 on and, with a map,
// writes each of their pixels' strength (0 where there is no hit, and in the
// first and last three rows). Needs height >= 3 and 0 <= frame.comb_level <= 32767.
CombScan ScanCombGroups(const CombFrame& frame);

// Whether the grouped loops exist in this build (SSE2 or NEON, see
// pixel_groups.h), and whether they include the AVX2 forms: x86 builds with
// GCC, whose target pragma compiles them for AVX2 inside an otherwise SSE2
// program (clang does not take it), unless ROKINA_NO_AVX2 asks for SSE2 alone.
#if defined(ROKINA_PIXEL_GROUPS)
inline constexpr bool kHaveGroupScans = true;
#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(ROKINA_NO_AVX2)
#define ROKINA_AVX2_GROUPS 1
#endif
#else
inline constexpr bool kHaveGroupScans = false;
#endif

// Which loops the passes run on this processor, for benchmarks and tests to
// show: "grouped AVX2", "grouped SSE2", "grouped NEON" or "per-pixel".
const char* GroupScanPath();
