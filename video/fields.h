#pragma once

#include <cstdint>

#include "host/pixel_yc.h"

// The two fields of an interlaced picture: the top field holds rows 0, 2,
// 4, ... (so the extra row of an odd height is its), the bottom field rows
// 1, 3, 5, ... Which one comes first in time does not matter here.
enum class Field : int { kTop = 0, kBottom = 1 };

constexpr int32_t FieldRows(int32_t height, Field field) {
    return (height + 1 - static_cast<int32_t>(field)) / 2;
}

// Splits `picture` (width x height pixels, rows width apart) into its two
// field pictures, each width x FieldRows pixels, rows width apart.
void SplitFields(const PixelYC* picture, int32_t width, int32_t height, PixelYC* top, PixelYC* bottom);

// The reverse of SplitFields.
void WeaveFields(const PixelYC* top, const PixelYC* bottom, int32_t width, int32_t height, PixelYC* picture);

// Copies the rows of one field from one picture to another of the same
// geometry (width x height pixels, rows `stride` apart, or width apart when
// it is 0).
void CopyFieldRows(const PixelYC* from, PixelYC* to, int32_t width, int32_t height, Field field, int32_t stride = 0);

// Which chroma row each pixel row of a picture takes where two rows share
// one (4:2:0). In a whole frame rows 0 and 1 take chroma row 0, rows 2 and 3
// chroma row 1, and so on. In an interlaced frame each chroma row belongs to
// one field, as MPEG-2 and DV lay them out: chroma rows 0, 2, 4, ... to the
// top field, 1, 3, 5, ... to the bottom one, each covering two rows of its
// own field (chroma row 0 pixel rows 0 and 2, chroma row 1 pixel rows 1 and
// 3, chroma row 2 pixel rows 4 and 6, ...), so that a field picture carries
// the colours of its own moment. Where the bottom field's last row has no
// chroma row of its own (a height of 4k + 2), it shares the frame's last
// one, as in a whole frame. Without vertical subsampling, or with any other
// than by two, both kinds are the frame's rows.
enum class ChromaRows { kFrame, kFields };

// Whether the two kinds differ for chroma rows 1 << chroma_shift_y pixel rows high.
constexpr bool FieldChromaDiffers(int chroma_shift_y) { return chroma_shift_y == 1; }

// The chroma row that pixel row `row` of a picture `height` rows high takes.
constexpr int32_t ChromaRowOf(int32_t row, int32_t height, int chroma_shift_y, ChromaRows rows) {
    if (rows == ChromaRows::kFields && FieldChromaDiffers(chroma_shift_y)) {
        const int32_t own = ((row >> 2) << 1) | (row & 1);
        if (own < (height + 1) / 2) return own;
    }
    return row >> chroma_shift_y;
}

// The rows that share chroma rows come in blocks of this many pixel rows.
constexpr int32_t ChromaBlockRows(int chroma_shift_y, ChromaRows rows) {
    return rows == ChromaRows::kFields && FieldChromaDiffers(chroma_shift_y) ? 4 : 1 << chroma_shift_y;
}

// A 4:2:0 picture (width x height pixels, rows `stride` apart, or width
// apart when it is 0) whose pixels
// carry one kind of chroma rows, turned into the other: the only pixel rows
// whose chroma differs between the two are rows 4j + 1 and 4j + 2, which
// exchange theirs.
void SwapFieldChroma(PixelYC* picture, int32_t width, int32_t height, int32_t stride = 0);

// The same into another picture, `from` left as it is.
void CopySwappingFieldChroma(const PixelYC* from, PixelYC* to, int32_t width, int32_t height, int32_t stride = 0);
