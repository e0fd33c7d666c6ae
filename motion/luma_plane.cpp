#include "motion/luma_plane.h"

#include <algorithm>
#include <cstring>

#include "motion/luma_rows.h"

namespace {

void Allocate(int32_t width, int32_t height, int32_t margin, LumaPlane* plane) {
    plane->width = width;
    plane->height = height;
    plane->margin = margin;
    plane->stride = width + 2 * margin;
    plane->samples.resize(static_cast<size_t>(plane->stride) * static_cast<size_t>(height + 2 * margin));
}

// Repeats the outermost samples of row y into its side margins.
void FillSideMargins(LumaPlane* plane, int32_t y) {
    const int32_t m = plane->margin;
    const int32_t w = plane->width;
    uint8_t* row = plane->At(0, y);
    std::memset(row - m, row[0], static_cast<size_t>(m));
    std::memset(row + w, row[w - 1], static_cast<size_t>(m));
}

// Repeats the top and bottom rows (margins included) into the rows above
// and below, once every row has its side margins.
void FillTopAndBottom(LumaPlane* plane) {
    const int32_t m = plane->margin;
    for (int32_t y = 1; y <= m; ++y) {
        std::memcpy(plane->At(-m, -y), plane->At(-m, 0), static_cast<size_t>(plane->stride));
        std::memcpy(plane->At(-m, plane->height - 1 + y), plane->At(-m, plane->height - 1),
                    static_cast<size_t>(plane->stride));
    }
}

// Repeats the outermost samples of every row into the side margins, then the
// top and bottom rows (margins included) into the rows above and below.
void FillMargins(LumaPlane* plane) {
    if (plane->width == 0 || plane->height == 0) return;
    for (int32_t y = 0; y < plane->height; ++y) FillSideMargins(plane, y);
    FillTopAndBottom(plane);
}

// Row y of planes[0] is written: its margins, and each coarser row that it
// completes, down the chain while the rows are in the cache. A coarser row
// is the halving of two finer rows; below an odd last row lies its copy
// (the bottom margin), so that row is halved with itself.
void RowDone(LumaPlane* planes, int32_t count, int32_t y) {
    FillSideMargins(&planes[0], y);
    if (count == 1) return;
    const LumaPlane& fine = planes[0];
    LumaPlane& coarse = planes[1];
    if (y % 2 == 1) {
        HalveRow(fine.At(0, y - 1), fine.At(0, y), coarse.width, coarse.At(0, y / 2));
    } else if (y == fine.height - 1) {
        HalveRow(fine.At(0, y), fine.At(0, y), coarse.width, coarse.At(0, y / 2));
    } else {
        return;
    }
    RowDone(planes + 1, count - 1, y / 2);
}

}  // namespace

LumaSource LumaSource::Rows(int32_t first, int32_t step) const {
    LumaSource rows = *this;
    if (pixels != nullptr) rows.pixels += first * stride;
    if (samples != nullptr) rows.samples += first * stride;
    rows.stride *= step;
    return rows;
}

void LumaSource::Row(int32_t y, int32_t width, uint8_t* out) const {
    if (pixels != nullptr) return LumaRow(pixels + y * stride, width, out);
    SampleLumaRow(samples + y * stride, bytes, *map, width, out);
}

void BuildLumaPlane(const PixelYC* picture, int32_t width, int32_t height, int32_t stride, bool despike,
                    int32_t margin, LumaPlane* plane) {
    BuildLumaPlane(LumaSource::Pixels(picture, stride), width, height, despike, margin, plane);
}

void BuildLumaPlane(const LumaSource& source, int32_t width, int32_t height, bool despike, int32_t margin,
                    LumaPlane* plane) {
    BuildLumaLevels(source, width, height, despike, &margin, 1, plane);
}

void BuildLumaLevels(const LumaSource& source, int32_t width, int32_t height, bool despike, const int32_t* margins,
                     int32_t count, LumaPlane* planes) {
    Allocate(width, height, margins[0], &planes[0]);
    for (int32_t l = 1; l < count; ++l) {
        Allocate((planes[l - 1].width + 1) / 2, (planes[l - 1].height + 1) / 2, margins[l], &planes[l]);
    }
    LumaPlane* plane = &planes[0];
    const bool cascade = width > 0 && height > 0;
    auto done = [&](int32_t y) {
        if (cascade) RowDone(planes, count, y);
    };
    if (despike && height >= 3 && source.samples != nullptr && source.map->linear) {
        // The median of the samples, then its search luma, in one step: a
        // linear map never falls, so its value of the median is the median
        // of the values.
        auto row = [&](int32_t y) { return source.samples + y * source.stride; };
        source.Row(0, width, plane->At(0, 0));
        done(0);
        for (int32_t y = 1; y + 1 < height; ++y) {
            MedianSampleLumaRow(row(y - 1), row(y), row(y + 1), source.bytes, *source.map, width, plane->At(0, y));
            done(y);
        }
        source.Row(height - 1, width, plane->At(0, height - 1));
        done(height - 1);
    } else if (!despike || height < 3) {
        for (int32_t y = 0; y < height; ++y) {
            source.Row(y, width, plane->At(0, y));
            done(y);
        }
    } else {
        // The rows above, at and below the one written, each taken from the
        // picture once; the top and bottom rows stay as they are.
        std::vector<uint8_t> rows(3 * static_cast<size_t>(width));
        uint8_t* above = rows.data();
        uint8_t* middle = above + width;
        uint8_t* below = middle + width;
        source.Row(0, width, above);
        source.Row(1, width, middle);
        std::memcpy(plane->At(0, 0), above, static_cast<size_t>(width));
        done(0);
        for (int32_t y = 1; y + 1 < height; ++y) {
            source.Row(y + 1, width, below);
            MedianRow(above, middle, below, width, plane->At(0, y));
            done(y);
            std::swap(above, middle);
            std::swap(middle, below);
        }
        std::memcpy(plane->At(0, height - 1), middle, static_cast<size_t>(width));
        done(height - 1);
    }
    for (int32_t l = 0; l < count; ++l) {
        if (planes[l].width > 0 && planes[l].height > 0) FillTopAndBottom(&planes[l]);
    }
}

void HalveLumaPlane(const LumaPlane& fine, int32_t margin, LumaPlane* coarse) {
    Allocate((fine.width + 1) / 2, (fine.height + 1) / 2, margin, coarse);
    // An odd last column or row reads one sample into the fine plane's
    // margin, which repeats the edge. The two rows are averaged first, then
    // the two columns, each rounding up (what pavgb does).
    for (int32_t y = 0; y < coarse->height; ++y) {
        HalveRow(fine.At(0, 2 * y), fine.At(0, 2 * y + 1), coarse->width, coarse->At(0, y));
    }
    FillMargins(coarse);
}
