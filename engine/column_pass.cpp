#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/changed_rows.h"
#include "engine/neighbour_frame.h"
#include "engine/neighbour_tests.h"
#include "engine/reference/reference.h"
#include "engine/scratch.h"
#include "engine/repair_pass.h"
#include "engine/row_marks.h"
#include "engine/simd/group_scans.h"
#include "engine/simd/pixel_groups.h"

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
    const PixelYC* source;
    PixelYC* own_source;  // the source where the pass may clamp it in place, else null (it is read only)
    PixelYC* work;
    NeighbourFrame prev;
    NeighbourFrame next;
    int32_t width;
    int32_t height;
    int32_t stride;
    int line_step;
    bool field_mode;
    Thresholds thresholds;
    ChangedRows changed;
    // When not null, ring_rows rows of `width` pixels that the pass
    // examines and resolves work row k in (row k % ring_rows) before it
    // copies into the work image only the chunks that `changed` marks: the
    // host reads no more (changed.marked_chunks_read), and the rows stay in
    // the cache.
    PixelYC* ring = nullptr;
    int32_t ring_rows = 0;
    // The work image is not written at all: a second pass reads the rows
    // from the ring (through its source_ring), and the first and last
    // line_step rows, which pass through, from this pass's source.
    bool keep_in_ring = false;
    // When not null, the ring of a first pass that keeps its rows there:
    // source rows line_step ... height - line_step - 1 are read from it (and
    // clamped in it), the others from `source`.
    PixelYC* source_ring = nullptr;
    int32_t source_ring_rows = 0;
};

constexpr int32_t kRingRows = 5;  // rows k - 2 * line_step ... k
// The rows of a first pass that a second one reads from its ring: those the
// first has examined and not finished yet (2 * line_step + 1), and those
// the second reads and has not finished, 6 * line_step + 1 rows back from
// the first's newest at most (see RunTwoPasses).
constexpr int32_t kKeptRingRows = 16;

PixelYC* RingRow(PixelYC* ring, int32_t rows, int32_t width, int32_t k) {
    return ring + static_cast<ptrdiff_t>(k % rows) * width;
}

// Where the pass examines and resolves work row k.
PixelYC* WorkRow(const PassImages& f, int32_t k) {
    if (f.ring != nullptr) return RingRow(f.ring, f.ring_rows, f.width, k);
    return ImageRow(f.work, f.stride, k);
}

bool InSourceRing(const PassImages& f, int32_t row) {
    return f.source_ring != nullptr && row >= f.line_step && row < f.height - f.line_step;
}

const PixelYC* SourceRow(const PassImages& f, int32_t row) {
    if (InSourceRing(f, row)) return RingRow(f.source_ring, f.source_ring_rows, f.width, row);
    return ImageRow(f.source, f.stride, row);
}

// The source row that the pass clamps in place (it has own_source).
PixelYC* OwnSourceRow(const PassImages& f, int32_t row) {
    if (InSourceRing(f, row)) return RingRow(f.source_ring, f.source_ring_rows, f.width, row);
    return ImageRow(f.own_source, f.stride, row);
}

NeighbourGeometry GeometryOf(const PassImages& f) { return {f.width, f.height, f.stride}; }

// The spike and sign-pattern tests at (k, x), on the unclamped source lumas.
bool SpikeShaped(const PassImages& f, int32_t k, int32_t x) {
    const int ls = f.line_step;
    auto luma = [&](int32_t row) -> int32_t { return SourceRow(f, row)[x].y; };
    const int32_t a = SecondDifference(luma(k - 2 * ls), luma(k - ls), luma(k));
    const int32_t c = SecondDifference(luma(k - ls), luma(k), luma(k + ls));
    const int32_t b = SecondDifference(luma(k), luma(k + ls), luma(k + 2 * ls));
    const int32_t spike_level = f.thresholds.spike_level;
    const bool spike = f.field_mode ? c > spike_level : std::abs(c) > spike_level;
    return spike && a * b > 0 && b * c < 0;
}

// Writes the provisional repair of (k, x) and tells whether it is a mark
// (else it stays as written).
bool WriteRepair(const PassImages& f, int32_t k, int32_t x) {
    const PixelYC& s = SourceRow(f, k)[x];
    // The line above has been examined, so it counts as clamped; the line
    // below has not.
    const int32_t above = std::max<int32_t>(SourceRow(f, k - f.line_step)[x].y, 0);
    const int32_t m = (SourceRow(f, k + f.line_step)[x].y + above) / 2;
    WorkRow(f, k)[x] = PixelYC{static_cast<int16_t>(-m), s.cb, s.cr};
    return m > 0;
}

// The neighbour-frame tests at (k, x) of a spike-shaped pixel. Writes the
// provisional repair when they pass and tells what it left.
enum class Proposal { kNone, kMark, kRepair };
Proposal ProposeRepair(const PassImages& f, int32_t k, int32_t x) {
    PixelYC s = SourceRow(f, k)[x];
    const PixelYC& p = NeighbourPixel(f.prev, GeometryOf(f), k, x);
    const PixelYC& n = NeighbourPixel(f.next, GeometryOf(f), k, x);
    const int32_t still_level = f.thresholds.still_level;
    if (StillAgainst(s, p, still_level) || StillAgainst(s, n, still_level)) return Proposal::kNone;
    s.y = std::max<int16_t>(s.y, 0);
    if (!MotionAgainst(s, p) || !MotionAgainst(s, n)) return Proposal::kNone;
    return WriteRepair(f, k, x) ? Proposal::kMark : Proposal::kRepair;
}

// What examining a row found, for the work left until the row is finished.
struct RowFindings {
    bool negative = false;  // the source row holds a luma below 0
    // The provisional marks of the work row lie in columns marks_from ... marks_to - 1,
    int32_t marks_from = INT32_MAX;
    int32_t marks_to = 0;
    // and the provisional repairs that are no marks (they stay) in kept_from ... kept_to - 1.
    int32_t kept_from = INT32_MAX;
    int32_t kept_to = 0;

    void Note(Proposal proposal, int32_t x) {
        if (proposal == Proposal::kMark) {
            marks_from = std::min(marks_from, x);
            marks_to = std::max(marks_to, x + 1);
        } else if (proposal == Proposal::kRepair) {
            kept_from = std::min(kept_from, x);
            kept_to = std::max(kept_to, x + 1);
        }
    }
};

RowFindings ExamineRow(const PassImages& f, int32_t k) {
    const int ls = f.line_step;
    const int32_t width = f.width;
    const PixelYC* const source = SourceRow(f, k);
    PixelYC* const work = WorkRow(f, k);
    // Near the top and bottom a profile neighbour is one of the zero entries,
    // and the sign-pattern test cannot pass.
    const bool repairable = k >= 2 * ls && k < f.height - 2 * ls;
    RowFindings found;
    int32_t x = 0;
    // A spike_level beyond 16 bits leaves every pixel to the per-pixel code.
    const int32_t spike_level = f.thresholds.spike_level;
    if (kHaveGroupScans && spike_level >= 0 && spike_level <= INT16_MAX) {
        // Rows two line steps away exist only where the row is repairable.
        auto row = [&](int32_t offset) { return repairable ? SourceRow(f, k + offset) : source; };
        const ExamineRows rows{row(-2 * ls),
                               row(-ls),
                               source,
                               row(ls),
                               row(2 * ls),
                               work,
                               &f.prev,
                               &f.next,
                               GeometryOf(f),
                               k,
                               ls,
                               width,
                               repairable,
                               f.field_mode,
                               spike_level,
                               f.thresholds.still_level,
                               f.changed.ChunksOf(k)};
        const ExamineScan scan = ScanExamineGroups(rows);
        found.negative = scan.negative;
        found.marks_from = scan.marks_from;
        found.marks_to = scan.marks_to;
        found.kept_from = scan.kept_from;
        found.kept_to = scan.kept_to;
        x = scan.end;
    }
    for (; x < width; ++x) {
        const PixelYC s = source[x];
        if (s.y < 0) {
            found.negative = true;
            f.changed.MarkColumns(k, x, x + 1);
        }
        work[x] = PixelYC{std::max<int16_t>(s.y, 0), s.cb, s.cr};
        if (!repairable || !SpikeShaped(f, k, x)) continue;
        found.Note(ProposeRepair(f, k, x), x);
    }
    return found;
}

void ClampRow(PixelYC* row, int32_t width) {
    int32_t x = 0;
#if defined(ROKINA_PIXEL_GROUPS)
    using namespace pixel_groups;
    for (; x + kGroupPixels <= width; x += kGroupPixels) {
        const PixelGroup group = LoadGroup(row + x);
        if (LaneBits(GatherLuma(group)) != 0) StoreGroup(row + x, ClampLuma(group));
    }
#endif
    for (; x < width; ++x) row[x].y = std::max<int16_t>(row[x].y, 0);
}

void CopyRows(const PassImages& f, int32_t from, int32_t to) {
    if (f.keep_in_ring) return;
    for (int32_t k = from; k < to; ++k) {
        PixelYC* const to_row = ImageRow(f.work, f.stride, k);
        // A second pass whose source rows there are the first's source, edit_image, which it writes.
        if (to_row == SourceRow(f, k)) continue;
        std::memcpy(to_row, SourceRow(f, k), static_cast<size_t>(f.width) * sizeof(PixelYC));
    }
}

// The column pass taken as a sequence of row steps, and with `table` the row
// pass on each row as soon as the column pass is done with it. Stepped on its
// own it is one pass; two of them can also be stepped in turn, the second
// reading what the first has finished.
class RowWisePass {
public:
    RowWisePass(const FilterTable* table, const PassImages& f) : table_(table), f_(f) {}

    bool Done() const { return done_; }
    // Rows 0 ... FinalRows() - 1 of the work image are final. Once that is
    // more than line_step rows, the pass neither reads nor writes those rows
    // of the source image any more.
    int32_t FinalRows() const { return done_ ? f_.height : unfinished_; }
    // The row the next step examines.
    int32_t NextRow() const { return next_; }

    void Begin() {
        const int ls = f_.line_step;
        if (f_.width <= 0 || f_.height <= 0) {
            done_ = true;
            return;
        }
        // Too few rows for a border above and below: the frame passes through.
        if (f_.height < 2 * ls) {
            CopyRows(f_, 0, f_.height);
            done_ = true;
            return;
        }
        CopyRows(f_, 0, ls);
        next_ = unfinished_ = ls;
        if (next_ >= f_.height - ls) End();
    }

    void Step() {
        const int ls = f_.line_step;
        findings_[next_ % kWindow] = ExamineRow(f_, next_);
        // Rows after this one need no lumas above next_ + 1 - 2 * line_step.
        for (; unfinished_ <= next_ - 2 * ls; ++unfinished_) Finish(unfinished_);
        if (++next_ >= f_.height - ls) End();
    }

private:
    static constexpr int32_t kWindow = kRingRows;

    void End() {
        for (; unfinished_ < f_.height - f_.line_step; ++unfinished_) Finish(unfinished_);
        CopyRows(f_, f_.height - f_.line_step, f_.height);
        done_ = true;
    }

    // The work row differs from the source row only where the source luma
    // was negative, where a repair was no mark and where a run of marks was
    // accepted.
    void Finish(int32_t row) {
        const RowFindings& found = findings_[row % kWindow];
        // The examination marked the chunks that hold a negative luma.
        if (found.negative) {
            if (f_.own_source != nullptr) ClampRow(OwnSourceRow(f_, row), f_.width);
            f_.changed.MarkRowOfChunks(row);
        }
        f_.changed.MarkColumns(row, found.kept_from, found.kept_to);
        PixelYC* const work = WorkRow(f_, row);
        if (table_ != nullptr && found.marks_from < found.marks_to) {
            ResolveRowMarks(table_, work, SourceRow(f_, row), f_.width, found.marks_from, found.marks_to,
                            f_.thresholds.spike_level, f_.changed, row, found.negative && f_.own_source == nullptr);
        }
        if (f_.ring != nullptr && !f_.keep_in_ring) CopyMarkedChunks(work, row);
    }

    void CopyMarkedChunks(const PixelYC* work, int32_t row) {
        if (!f_.changed.RowMarked(row)) return;
        const uint8_t* const chunks = f_.changed.ChunksOf(row);
        PixelYC* const to = ImageRow(f_.work, f_.stride, row);
        for (int32_t c = 0; c < f_.changed.chunk_count; ++c) {
            if (chunks[c] == 0) continue;
            const int32_t from = c * kChangeChunk;
            if (from + kChangeChunk <= f_.width) {
                // A whole chunk: a copy of known size, done in place.
                std::memcpy(to + from, work + from, kChangeChunk * sizeof(PixelYC));
            } else {
                std::memcpy(to + from, work + from, static_cast<size_t>(f_.width - from) * sizeof(PixelYC));
            }
        }
    }

    const FilterTable* table_;
    PassImages f_;
    RowFindings findings_[kWindow];
    int32_t next_ = 0;
    int32_t unfinished_ = 0;
    bool done_ = false;
};

// The images of a pass from edit_image into temp_image, or from `source`
// (read only) into temp_image when given.
PassImages ImagesOf(const FrameProcInfo* info, const NeighbourFrame& prev_image,
                    const NeighbourFrame& next_image, int line_step, bool field_mode,
                    const Thresholds& thresholds, const ChangedRows& changed = {},
                    const PixelYC* source = nullptr) {
    PixelYC* const own_source = source == nullptr ? info->edit_image : nullptr;
    return {source == nullptr ? info->edit_image : source,
            own_source,
            info->temp_image,
            prev_image,
            next_image,
            info->width,
            info->height,
            info->max_width,
            line_step,
            field_mode,
            thresholds,
            changed};
}

// The rows a pass whose host reads only the marked chunks of its result
// works in (see PassImages::ring), or null (then it works in the work
// image); given back with ReleaseRing. (No destructor: the engine has no
// unwinding to pull in.)
PixelYC* RingFor(const PassImages& f, int32_t rows = kRingRows) {
    if (!f.changed.marked_chunks_read || f.changed.chunks == nullptr || f.width <= 0) return nullptr;
    return static_cast<PixelYC*>(AllocateScratch(SaturatingProduct(CountOf(f.width), CountOf(rows)),
                                                 sizeof(PixelYC)));
}

void UseRing(PassImages* f, PixelYC* ring, int32_t rows) {
    f->ring = ring;
    f->ring_rows = rows;
}

void ReleaseRing(PixelYC* ring) {
    if (ring != nullptr) ReleaseScratch(ring);
}

void RunPass(const FilterTable* table, FrameProcInfo* info, const NeighbourFrame& prev_image,
             const NeighbourFrame& next_image, int line_step, bool field_mode,
             const Thresholds& thresholds, const ChangedRows& changed = {}, const PixelYC* source = nullptr) {
    PassImages images = ImagesOf(info, prev_image, next_image, line_step, field_mode, thresholds, changed, source);
    if (table != nullptr) UseRing(&images, RingFor(images), kRingRows);
    RowWisePass pass(table, images);
    for (pass.Begin(); !pass.Done();) pass.Step();
    ReleaseRing(images.ring);
}

// The second pass reads the work image of the first as its source and
// writes into edit_image (the first one's source, unless that was a read
// only `source`), a few rows behind it: it examines a row once the first
// pass has finished every row that row reads.
//
// When the host reads only the marked chunks of the result, nothing reads
// the first pass's work image but the second pass: the first then keeps its
// rows in a ring of kKeptRingRows rows, where the second reads them while
// they are in the cache, and writes no row of temp_image (which then holds
// anything). After the first pass's step on row n, the second has examined
// the rows up to n - 4 * line_step and finished those up to n - 6 *
// line_step; the first's next step writes row n + 1, 6 * line_step rows past
// the oldest one the second still reads.
void RunTwoPasses(const FilterTable* table, FrameProcInfo* info, const NeighbourFrame& prev_image,
                  const NeighbourFrame& next_image, int line_step, bool field_mode,
                  const Thresholds& thresholds, const ChangedRows& changed, const PixelYC* source) {
    static_assert(kKeptRingRows > 6 * 2, "the ring holds every row both passes read at line step 2");
    PassImages images = ImagesOf(info, prev_image, next_image, line_step, field_mode, thresholds, changed, source);
    PassImages swapped = images;
    swapped.source = swapped.own_source = images.work;
    swapped.work = info->edit_image;
    // The second pass reads all of the first one's result; its own
    // result, the call's, holds the chunks that either of them changed.
    UseRing(&swapped, RingFor(swapped), kRingRows);
    PixelYC* const kept = swapped.ring != nullptr ? RingFor(images, kKeptRingRows) : nullptr;
    if (kept != nullptr) {
        UseRing(&images, kept, kKeptRingRows);
        images.keep_in_ring = true;
        // The rows that pass through the first pass unchanged are its source's.
        swapped.source = images.source;
        swapped.source_ring = kept;
        swapped.source_ring_rows = kKeptRingRows;
    }
    RowWisePass first(table, images);
    RowWisePass second(table, swapped);
    const int ls = line_step;
    bool second_begun = false;
    auto catch_up = [&] {
        if (!second_begun) {
            if (!first.Done() && first.FinalRows() <= ls) return;
            second.Begin();
            second_begun = true;
        }
        // Row k reads rows k - 2 * line_step ... k + 2 * line_step.
        while (!second.Done() &&
               (first.Done() || second.NextRow() + 2 * ls < first.FinalRows())) {
            second.Step();
        }
    };
    for (first.Begin(); !first.Done();) {
        first.Step();
        catch_up();
    }
    catch_up();
    ReleaseRing(kept);
    ReleaseRing(swapped.ring);
}

// The row-wise pass assumes the line steps of the filter and neighbour frames
// apart from the images it writes; anything else takes the plain form.
bool RowWiseFits(const FrameProcInfo* info, const NeighbourFrame& prev_image, const NeighbourFrame& next_image,
                 int line_step) {
    const auto separate = [info](const NeighbourFrame& image) {
        return image.picture != info->edit_image && image.picture != info->temp_image;
    };
    return (line_step == 1 || line_step == 2) && separate(prev_image) && separate(next_image);
}

}  // namespace

void ColumnPass(FrameProcInfo* info, const PixelYC* prev_image, const PixelYC* next_image,
                int16_t* profile, int line_step, bool field_mode, const Thresholds& thresholds) {
    if (!RowWiseFits(info, prev_image, next_image, line_step)) {
        return ColumnPassReference(info, prev_image, next_image, profile, line_step, field_mode,
                                   thresholds);
    }
    RunPass(nullptr, info, prev_image, next_image, line_step, field_mode, thresholds);
}

void CopyPicture(const PixelYC* from, const FrameProcInfo* info, PixelYC* to) {
    for (int32_t k = 0; k < info->height; ++k) {
        std::memcpy(ImageRow(to, info->max_width, k), ImageRow(from, info->max_width, k),
                    CountOf(info->width) * sizeof(PixelYC));
    }
}

void RepairPass(const FilterTable* table, FrameProcInfo* info, const NeighbourFrame& prev_image,
                const NeighbourFrame& next_image, int16_t* profile, int line_step, bool field_mode,
                const Thresholds& thresholds, const ChangedRows& changed, const PixelYC* source) {
    if (!RowWiseFits(info, prev_image, next_image, line_step)) {
        // The plain passes work in place in edit_image.
        if (source != nullptr) CopyPicture(source, info, info->edit_image);
        changed.MarkAll(info->height);
        ColumnPassReference(info, prev_image, next_image, profile, line_step, field_mode,
                            thresholds);
        return RowPassReference(table, info, line_step, thresholds);
    }
    RunPass(table, info, prev_image, next_image, line_step, field_mode, thresholds, changed, source);
}

void RepairTwoPasses(const FilterTable* table, FrameProcInfo* info, const NeighbourFrame& prev_image,
                     const NeighbourFrame& next_image, int16_t* profile, int line_step,
                     bool field_mode, const Thresholds& thresholds, const ChangedRows& changed,
                     const PixelYC* source) {
    if (!RowWiseFits(info, prev_image, next_image, line_step)) {
        for (int pass = 0; pass < 2; ++pass) {
            RepairPass(table, info, prev_image, next_image, profile, line_step, field_mode,
                       thresholds, changed, pass == 0 ? source : nullptr);
            std::swap(info->edit_image, info->temp_image);
        }
        return;
    }
    RunTwoPasses(table, info, prev_image, next_image, line_step, field_mode, thresholds, changed, source);
}
