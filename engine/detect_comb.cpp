#include <algorithm>
#include <cstdlib>

#include "engine/comb_scratch.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/neighbour_tests.h"
#include "engine/reference/reference.h"
#include "engine/simd/group_scans.h"

// The comb measure taken row by row: the grouped loop walks the whole groups
// of pixels down the frame, and the columns past the last whole group are
// measured here pixel by pixel. The two alternating-sign filters in a column
// amount to this: (j, x) is a hit exactly when the five profile values
// P[j - 2] ... P[j + 2] of column x all stand out beyond comb_level and
// alternate in sign, and P[j] is not -32768 (whose magnitude truncates to a
// negative value); the hit's strength is |P[j]|. Such a window lies inside
// rows 1 ... height - 2, so hits occur only at rows 3 ... height - 4, and every
// profile value a hit needs is a real second difference of rows j - 3 ... j + 3.

namespace {

constexpr int32_t kFirstHitRow = 3;

struct CombImage {
    const PixelYC* image;
    int32_t width;
    int32_t height;
    int32_t stride;
};

int32_t Luma(const CombImage& f, int32_t row, int32_t x) {
    return ImageRow(f.image, f.stride, row)[x].y;
}

// The strength of the hit at (j, x), or 0 when there is none.
int16_t HitStrength(const CombImage& f, int32_t j, int32_t x, int32_t comb_level) {
    int16_t p[5];
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t row = j - 2 + i;
        p[i] = SecondDifference(Luma(f, row - 1, x), Luma(f, row, x), Luma(f, row + 1, x));
    }
    for (int32_t i = 0; i < 5; ++i) {
        if (std::abs(static_cast<int32_t>(p[i])) <= comb_level) return 0;
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (!((p[i] < 0 && p[i + 1] > 0) || (p[i] > 0 && p[i + 1] < 0))) return 0;
    }
    const auto strength = static_cast<int16_t>(std::abs(static_cast<int32_t>(p[2])));
    return strength > comb_level ? strength : int16_t{0};
}

}  // namespace

int32_t DetectComb(const FrameProcInfo* info, const PixelYC* image, PixelYC* comb_map,
                   bool display_map, const Thresholds& thresholds) {
    const int32_t comb_level = thresholds.comb_level;
    // The grouped tests compare 16-bit lanes against comb_level.
    if (comb_level < 0 || comb_level > INT16_MAX) {
        return DetectCombReference(info, image, comb_map, display_map, thresholds);
    }
    const CombImage f{image, info->width, info->height, info->max_width};
    // The scratch of the column-by-column form, still taken and given back in
    // the same way, so that a failing allocation shows the same on every path.
    const CombScratch scratch = TakeCombScratch(info);
    if (scratch.profile == nullptr) return -1;

    int32_t comb_count = 0;
    int32_t x = 0;  // the first column left to the per-pixel code
    if (kHaveGroupScans && f.width > 0 && f.height > 2 * kFirstHitRow) {
        const CombScan scan = ScanCombGroups(
            CombFrame{image, display_map ? comb_map : nullptr, f.width, f.height, f.stride, comb_level});
        comb_count = scan.hits;
        x = scan.end;
    }
    for (int32_t j = 0; j < f.height && x < f.width; ++j) {
        PixelYC* const map = display_map ? ImageRow(comb_map, f.stride, j) : nullptr;
        const bool hit_row = j >= kFirstHitRow && j < f.height - kFirstHitRow;
        for (int32_t column = x; column < f.width; ++column) {
            const int16_t strength = hit_row ? HitStrength(f, j, column, comb_level) : int16_t{0};
            if (strength != 0) ++comb_count;
            if (map != nullptr) map[column].y = strength;
        }
    }

    GiveBackCombScratch(scratch);
    return comb_count;
}
