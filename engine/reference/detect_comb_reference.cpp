#include <algorithm>
#include <cstdlib>

#include "engine/comb_scratch.h"
#include "engine/image.h"
#include "engine/reference/reference.h"

namespace {

// b when a, b, c alternate in sign and all three stand out beyond comb_level,
// else 0. A zero tap has no sign.
int16_t AlternatingTap(int16_t a, int16_t b, int16_t c, int32_t comb_level) {
    const bool alternating = (a < 0 && b > 0 && c < 0) || (a > 0 && b < 0 && c > 0);
    const bool strong =
        std::abs(a) > comb_level && std::abs(b) > comb_level && std::abs(c) > comb_level;
    return alternating && strong ? b : 0;
}

}  // namespace

int32_t DetectCombReference(const FrameProcInfo* info, const PixelYC* image,
                            PixelYC* comb_map, bool display_map, const Thresholds& thresholds) {
    const int32_t comb_level = thresholds.comb_level;
    const int32_t width = info->width;
    const int32_t height = info->height;
    const int32_t stride = info->max_width;
    const CombScratch scratch = TakeCombScratch(info);
    if (scratch.profile == nullptr) return -1;
    int16_t* const profile = scratch.profile;
    int16_t* const first = scratch.first;

    int32_t comb_count = 0;
    for (int32_t x = 0; x < width && height > 0; ++x) {
        auto luma = [&](int32_t row) -> int32_t { return ImageRow(image, stride, row)[x].y; };
        auto map = [&](int32_t row) -> int16_t& { return ImageRow(comb_map, stride, row)[x].y; };

        profile[0] = profile[height - 1] = 0;
        for (int32_t j = 1; j < height - 1; ++j) {
            profile[j] = static_cast<int16_t>(2 * luma(j) - luma(j + 1) - luma(j - 1));
        }
        first[0] = first[height - 1] = 0;
        for (int32_t j = 1; j < height - 1; ++j) {
            first[j] = AlternatingTap(profile[j - 1], profile[j], profile[j + 1], comb_level);
        }
        // The second filter needs only the first filter's output, so it
        // overwrites the profile.
        int16_t* const second = profile;
        for (int32_t j = 1; j < height - 1; ++j) {
            second[j] = AlternatingTap(first[j - 1], first[j], first[j + 1], comb_level);
        }

        for (int32_t j = 1; j < height - 1; ++j) {
            // Kept to 16 bits: a filtered -32768 stays negative and never counts.
            const auto strength = static_cast<int16_t>(std::abs(static_cast<int32_t>(second[j])));
            const bool hit = strength > comb_level;
            if (hit) ++comb_count;
            if (display_map) map(j) = hit ? strength : int16_t{0};
        }
        if (display_map) map(0) = map(height - 1) = 0;
    }

    GiveBackCombScratch(scratch);
    return comb_count;
}
