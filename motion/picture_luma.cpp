/*
 * Builds either one pyramid of the whole frame or one for each field, and later picks the pyramid
 * that matches a picture's start and row spacing. Each build empties the other kind, so a reused
 * object cannot answer with an earlier frame's levels.
 */
#include "motion/picture_luma.h"

void BuildPictureLuma(const PixelYC* picture, int32_t width, int32_t height, bool fields,
                      const MotionSettings& settings, PictureLuma* luma) {
    BuildPictureLuma(LumaSource::Pixels(picture, width), width, height, fields, settings, luma);
}

void BuildPictureLuma(const LumaSource& source, int32_t width, int32_t height, bool fields,
                      const MotionSettings& settings, PictureLuma* luma) {
    if (fields) {
        luma->whole.levels.clear();
        for (int32_t field = 0; field < 2; ++field) {
            // An odd height gives the first field the extra row: 5 rows split into 3 and 2.
            const int32_t rows = (height - field + 1) / 2;
            BuildLumaPyramid(source.Rows(field, 2), width, rows, settings, &luma->fields[field]);
        }
    } else {
        for (LumaPyramid& field : luma->fields) field.levels.clear();
        BuildLumaPyramid(source, width, height, settings, &luma->whole);
    }
}

const LumaPyramid* PyramidOf(const PictureLuma* luma, size_t first_pixel, int32_t width, int32_t stride) {
    if (luma == nullptr) return nullptr;
    const LumaPyramid* pyramid = nullptr;
    if (first_pixel == 0 && stride == width) {
        pyramid = &luma->whole;
    } else if (stride == 2 * width && (first_pixel == 0 || first_pixel == static_cast<size_t>(width))) {
        pyramid = &luma->fields[first_pixel == 0 ? 0 : 1];
    }
    // Emptiness is the only sign that a kind was not built.
    return pyramid != nullptr && !pyramid->levels.empty() ? pyramid : nullptr;
}
