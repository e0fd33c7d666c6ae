#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/neighbour_tests.h"
#include "engine/reference/reference.h"
#include "engine/repair_pass.h"
#include "engine/row_marks.h"
#include "engine/simd/group_scans.h"
#include "engine/simd/sse2_group.h"

// The column pass taken row by row. A pixel's examination depends only on its
// own column, so rows may go across the frame as long as each column sees its
// rows in order. Two things then need care:
// - The profile of a row is built from unclamped lumas two line steps up and
//   down, while the pass clamps every row it examines. The clamp of a source
//   row is therefore written only when no later row needs its old lumas any
//   more, 2 * line_step rows later; until then the repair reads the line
//   above through a clamp of its own.
// - Only a pixel whose profile is spike shaped can be repaired, and that test
//   needs luma alone. All other pixels are plain copies with a clamped luma,
//   so whole groups are copied and tested at once, and the neighbour frames
//   are read only for the few groups holding a pixel that passes.

namespace {

struct PassImages {
    PixelYC* source;
    PixelYC* work;
    const PixelYC* prev;
    const PixelYC* next;
    int32_t width;
    int32_t height;
    int32_t stride;
    int line_step;
    bool field_mode;
};

const PixelYC* SourceRow(const PassImages& f, int32_t row) {
    return ImageRow(f.source, f.stride, row);
}

// The spike and sign-pattern tests at (k, x), on the unclamped source lumas.
bool SpikeShaped(const PassImages& f, int32_t k, int32_t x) {
    const int ls = f.line_step;
    auto luma = [&](int32_t row) -> int32_t { return SourceRow(f, row)[x].y; };
    const int32_t a = SecondDifference(luma(k - 2 * ls), luma(k - ls), luma(k));
    const int32_t c = SecondDifference(luma(k - ls), luma(k), luma(k + ls));
    const int32_t b = SecondDifference(luma(k), luma(k + ls), luma(k + 2 * ls));
    const bool spike = f.field_mode ? c > spike_level : std::abs(c) > spike_level;
    return spike && a * b > 0 && b * c < 0;
}

// Writes the provisional repair of (k, x) and tells whether it is a mark.
bool WriteRepair(const PassImages& f, int32_t k, int32_t x) {
    const PixelYC& s = SourceRow(f, k)[x];
    // The line above has been examined, so it counts as clamped; the line
    // below has not.
    const int32_t above = std::max<int32_t>(SourceRow(f, k - f.line_step)[x].y, 0);
    const int32_t m = (SourceRow(f, k + f.line_step)[x].y + above) / 2;
    ImageRow(f.work, f.stride, k)[x] = PixelYC{static_cast<int16_t>(-m), s.cb, s.cr};
    return m > 0;
}

// The neighbour-frame tests at (k, x) of a spike-shaped pixel. Writes the
// provisional repair when they pass and tells whether it left a mark.
bool ProposeRepair(const PassImages& f, int32_t k, int32_t x) {
    PixelYC s = SourceRow(f, k)[x];
    const PixelYC& p = ImageRow(f.prev, f.stride, k)[x];
    const PixelYC& n = ImageRow(f.next, f.stride, k)[x];
    if (StillAgainst(s, p) || StillAgainst(s, n)) return false;
    s.y = std::max<int16_t>(s.y, 0);
    if (!MotionAgainst(s, p) || !MotionAgainst(s, n)) return false;
    return WriteRepair(f, k, x);
}

// What examining a row found, for the work left until the row is finished.
struct RowFindings {
    bool negative = false;  // the source row holds a luma below 0
    // The provisional marks of the work row lie in columns marks_from ... marks_to - 1.
    int32_t marks_from = INT32_MAX;
    int32_t marks_to = 0;

    void Mark(int32_t x) {
        marks_from = std::min(marks_from, x);
        marks_to = std::max(marks_to, x + 1);
    }
};

RowFindings ExamineRow(const PassImages& f, int32_t k) {
    const int ls = f.line_step;
    const int32_t width = f.width;
    const PixelYC* const source = SourceRow(f, k);
    PixelYC* const work = ImageRow(f.work, f.stride, k);
    // Near the top and bottom a profile neighbour is one of the zero entries,
    // and the sign-pattern test cannot pass.
    const bool repairable = k >= 2 * ls && k < f.height - 2 * ls;
    RowFindings found;
    int32_t x = 0;
    // A spike_level beyond 16 bits leaves every pixel to the per-pixel code.
    if (kHaveGroupScans && spike_level >= 0 && spike_level <= INT16_MAX) {
        // Rows two line steps away exist only where the row is repairable.
        auto row = [&](int32_t offset) { return repairable ? SourceRow(f, k + offset) : source; };
        const ExamineRows rows{row(-2 * ls),
                               row(-ls),
                               source,
                               row(ls),
                               row(2 * ls),
                               work,
                               ImageRow(f.prev, f.stride, k),
                               ImageRow(f.next, f.stride, k),
                               ImageRow(f.prev, f.stride, repairable ? k + ls : k),
                               ImageRow(f.next, f.stride, repairable ? k + ls : k),
                               width,
                               repairable,
                               f.field_mode};
        const ExamineScan scan = ScanExamineGroups(rows);
        found.negative = scan.negative;
        found.marks_from = scan.marks_from;
        found.marks_to = scan.marks_to;
        x = scan.end;
    }
    for (; x < width; ++x) {
        const PixelYC s = source[x];
        found.negative |= s.y < 0;
        work[x] = PixelYC{std::max<int16_t>(s.y, 0), s.cb, s.cr};
        if (repairable && SpikeShaped(f, k, x) && ProposeRepair(f, k, x)) found.Mark(x);
    }
    return found;
}

void ClampRow(PixelYC* row, int32_t width) {
    int32_t x = 0;
#if defined(ROKINA_PIXEL_GROUPS)
    using namespace sse2;
    for (; x + kGroupPixels <= width; x += kGroupPixels) {
        const PixelGroup group = LoadGroup(row + x);
        if (LaneBits(GatherLuma(group)) != 0) StoreGroup(row + x, ClampLuma(group));
    }
#endif
    for (; x < width; ++x) row[x].y = std::max<int16_t>(row[x].y, 0);
}

void CopyRows(const PassImages& f, int32_t from, int32_t to) {
    for (int32_t k = from; k < to; ++k) {
        std::memcpy(ImageRow(f.work, f.stride, k), SourceRow(f, k),
                    static_cast<size_t>(f.width) * sizeof(PixelYC));
    }
}

// The column pass, and with `table` the row pass on each row as soon as the
// column pass is done with it.
void RunPass(const FilterTable* table, FrameProcInfo* info, const PixelYC* prev_image,
             const PixelYC* next_image, int line_step, bool field_mode) {
    const PassImages f{info->edit_image, info->temp_image, prev_image, next_image, info->width,
                       info->height,     info->max_width,  line_step,  field_mode};
    const int ls = line_step;
    if (f.width <= 0 || f.height <= 0) return;
    // Too few rows for a border above and below: the frame passes through.
    if (f.height < 2 * ls) return CopyRows(f, 0, f.height);

    CopyRows(f, 0, ls);
    constexpr int32_t kWindow = 5;  // rows k - 2 * line_step ... k
    RowFindings findings[kWindow];
    int32_t unfinished = ls;
    auto finish = [&](int32_t row) {
        PixelYC* const source = ImageRow(f.source, f.stride, row);
        const RowFindings& found = findings[row % kWindow];
        if (found.negative) ClampRow(source, f.width);
        if (table != nullptr && found.marks_from < found.marks_to) {
            ResolveRowMarks(table, ImageRow(f.work, f.stride, row), source, f.width,
                            found.marks_from, found.marks_to);
        }
    };
    for (int32_t k = ls; k < f.height - ls; ++k) {
        findings[k % kWindow] = ExamineRow(f, k);
        // Rows after k need no lumas above k + 1 - 2 * line_step.
        for (; unfinished <= k - 2 * ls; ++unfinished) finish(unfinished);
    }
    for (; unfinished < f.height - ls; ++unfinished) finish(unfinished);
    CopyRows(f, f.height - ls, f.height);
}

// The row-wise pass assumes the line steps of the filter and neighbour frames
// apart from the images it writes; anything else takes the plain form.
bool RowWiseFits(const FrameProcInfo* info, const PixelYC* prev_image, const PixelYC* next_image,
                 int line_step) {
    const auto separate = [info](const PixelYC* image) {
        return image != info->edit_image && image != info->temp_image;
    };
    return (line_step == 1 || line_step == 2) && separate(prev_image) && separate(next_image);
}

}  // namespace

void ColumnPass(FrameProcInfo* info, const PixelYC* prev_image, const PixelYC* next_image,
                int16_t* profile, int line_step, bool field_mode) {
    if (!RowWiseFits(info, prev_image, next_image, line_step)) {
        return ColumnPassReference(info, prev_image, next_image, profile, line_step, field_mode);
    }
    RunPass(nullptr, info, prev_image, next_image, line_step, field_mode);
}

void RepairPass(const FilterTable* table, FrameProcInfo* info, const PixelYC* prev_image,
                const PixelYC* next_image, int16_t* profile, int line_step, bool field_mode) {
    if (!RowWiseFits(info, prev_image, next_image, line_step)) {
        ColumnPassReference(info, prev_image, next_image, profile, line_step, field_mode);
        return RowPassReference(table, info, line_step);
    }
    RunPass(table, info, prev_image, next_image, line_step, field_mode);
}
