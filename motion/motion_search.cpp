#include "motion/motion_search.h"

#include <algorithm>
#include <cstdlib>

#include "motion/block_sad.h"

namespace {

// Steps of one pixel that refine a block's vector at each finer level.
constexpr int32_t kRefineSteps = 2;

// The margin of the levels found when read (the search reaches much
// further there: 158 pixels at the full resolution of a 1920-wide picture).
// Filling a margin as wide as the reach would write as many bytes again as
// half the picture, for the few blocks that match past the edge; the
// search gathers those instead.
constexpr int32_t kFineMargin = 16;

struct Candidate {
    MotionVector vector;
    uint32_t cost = UINT32_MAX;
};

int32_t Length(const MotionVector& v) { return std::abs(v.dx) + std::abs(v.dy); }

// Matches one block of the current plane against the neighbour plane. The
// search looks for the best moved block by its SAD alone; only the final
// choice weighs it against the unmoved block, which must be beaten by the
// penalty, so that the penalty never stops the search short of a true match.
class BlockMatch {
public:
    BlockMatch(const LumaPlane& current, const LumaPlane& neighbour, int32_t x, int32_t y, int32_t width,
               int32_t height, int32_t reach, const MotionSettings& settings, uint32_t unmoved_sad)
        : current_(current), neighbour_(neighbour), x_(x), y_(y), width_(width), height_(height),
          reach_(reach),
          moved_penalty_(static_cast<uint32_t>(settings.zero_bias) * static_cast<uint32_t>(width * height)),
          unmoved_sad_(unmoved_sad) {}

    // Keeps `v` (clamped to the reach) when its SAD is below the best moved
    // block's so far; on a tie, the shorter vector.
    void Try(MotionVector v) {
        if (!Prepare(&v)) return;
        // A SAD above the best one's loses whatever it is.
        Keep(v, SadBelow(v, moved_.cost));
    }

    // Try of each of `vectors` in turn, their SADs taken together: each
    // whole, where Try stops a SAD that has lost, which keeps the same ones.
    void TryAll(const MotionVector* vectors, int32_t count) {
        MotionVector kept[kMostAtOnce];
        const uint8_t* where[kMostAtOnce];
        int32_t n = 0;
        bool inside = true;
        for (int32_t i = 0; i < count; ++i) {
            MotionVector v = vectors[i];
            if (!Prepare(&v)) continue;
            inside = inside && Inside(v);
            kept[n] = v;
            where[n++] = neighbour_.At(x_ + v.dx, y_ + v.dy);
        }
        if (n == 0) return;
        uint32_t sads[kMostAtOnce];
        if (inside) {
            BlockSads(current_.At(x_, y_), current_.stride, where, neighbour_.stride, width_, height_, n, sads);
        } else {
            for (int32_t i = 0; i < n; ++i) sads[i] = SadBelow(kept[i], UINT32_MAX);
        }
        for (int32_t i = 0; i < n; ++i) Keep(kept[i], sads[i]);
    }

    // Tries the four vectors one pixel beside the best moved one (or beside
    // no motion, when none was tried), up to `steps` times while that finds a
    // better one.
    void Refine(int32_t steps) {
        for (int32_t step = 0; step < steps; ++step) {
            const MotionVector centre = moved_.vector;
            const MotionVector around[4] = {
                {centre.dx - 1, centre.dy}, {centre.dx + 1, centre.dy}, {centre.dx, centre.dy - 1}, {centre.dx, centre.dy + 1}};
            TryAll(around, 4);
            if (moved_.vector == centre) break;
        }
    }

    static constexpr int32_t kMostAtOnce = 5;

    MotionVector best() const {
        if (moved_.cost == UINT32_MAX || unmoved_sad_ <= moved_.cost + moved_penalty_) return {};
        return moved_.vector;
    }

    // True when no moved block can beat the unmoved one: a flat or still block.
    bool UnmovedWins() const { return unmoved_sad_ <= moved_penalty_; }

    // For a search that tries every vector once.
    void KeepNoList() { tried_count_ = -1; }

private:
    // Clamps `v` to the reach; false when it is no motion or was tried already.
    bool Prepare(MotionVector* v) {
        v->dx = std::clamp(v->dx, -reach_, reach_);
        v->dy = std::clamp(v->dy, -reach_, reach_);
        return *v != MotionVector{} && FirstTry(*v);
    }

    void Keep(const MotionVector& v, uint32_t sad) {
        if (sad < moved_.cost || (sad == moved_.cost && Length(v) < Length(moved_.vector))) moved_ = {v, sad};
    }

    // False when `v` was tried already: the candidates of the finer levels
    // and the squares of the refinement overlap.
    bool FirstTry(const MotionVector& v) {
        if (tried_count_ < 0) return true;
        for (int32_t i = 0; i < tried_count_; ++i) {
            if (tried_[i].dx == v.dx && tried_[i].dy == v.dy) return false;
        }
        if (tried_count_ < kMaxTried) tried_[tried_count_++] = {v.dx, v.dy};
        return true;
    }

    // Whether the neighbour's block moved by `v` lies in the plane and its
    // margin.
    bool Inside(const MotionVector& v) const {
        const int32_t m = neighbour_.margin;
        return x_ + v.dx >= -m && x_ + v.dx + width_ <= neighbour_.width + m && y_ + v.dy >= -m &&
               y_ + v.dy + height_ <= neighbour_.height + m;
    }

    uint32_t SadBelow(const MotionVector& v, uint32_t limit) {
        const uint8_t* block = current_.At(x_, y_);
        if (Inside(v)) {
            return BlockSadBelow(block, current_.stride, neighbour_.At(x_ + v.dx, y_ + v.dy), neighbour_.stride,
                                 width_, height_, limit);
        }
        // Past the margin the block is gathered as a wider margin would
        // hold it: every sample outside the picture repeats the nearest edge
        // sample.
        spare_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
        for (int32_t r = 0; r < height_; ++r) {
            const int32_t y = std::clamp(y_ + v.dy + r, 0, neighbour_.height - 1);
            uint8_t* out = spare_.data() + static_cast<ptrdiff_t>(r) * width_;
            for (int32_t c = 0; c < width_; ++c) {
                out[c] = *neighbour_.At(std::clamp(x_ + v.dx + c, 0, neighbour_.width - 1), y);
            }
        }
        return BlockSadBelow(block, current_.stride, spare_.data(), width_, width_, height_, limit);
    }

    const LumaPlane& current_;
    const LumaPlane& neighbour_;
    const int32_t x_, y_, width_, height_, reach_;
    const uint32_t moved_penalty_;
    const uint32_t unmoved_sad_;
    Candidate moved_;  // the best moved block so far; cost is its SAD
    static constexpr int32_t kMaxTried = 32;
    // Left unset until tried: every block of a picture makes a match, most of
    // them (still or flat) without trying anything.
    struct Tried {
        int32_t dx;
        int32_t dy;
    };
    Tried tried_[kMaxTried];
    int32_t tried_count_ = 0;  // -1: no list kept
    std::vector<uint8_t> spare_;  // a block that reaches past the neighbour's margin
};

// The vector of the block at (column, row) of `field`'s geometry, whose SAD
// unmoved is `unmoved_sad`: searched in full (no coarser field) or from the
// coarser field's vectors, doubled (those not found yet found by
// `coarser_lazy`).
MotionVector SearchBlock(const LumaPlane& current, const LumaPlane& neighbour, int32_t reach,
                         const MotionSettings& settings, const MotionField* coarser, const LazyLevel* coarser_lazy,
                         int32_t column, int32_t row, uint32_t unmoved_sad) {
    const int32_t block = settings.block;
    const int32_t x = column * block;
    const int32_t y = row * block;
    BlockMatch match(current, neighbour, x, y, std::min(block, current.width - x), std::min(block, current.height - y),
                     reach, settings, unmoved_sad);
    if (match.UnmovedWins()) {
        // Nothing to search: a flat or still block.
    } else if (coarser == nullptr) {
        match.KeepNoList();
        const int32_t range = std::min(settings.top_range, reach);
        for (int32_t dy = -range; dy <= range; ++dy) {
            for (int32_t dx = -range; dx <= range; ++dx) match.Try({dx, dy});
        }
    } else {
        const int32_t parent_column = std::min(column / 2, coarser->columns - 1);
        const int32_t parent_row = std::min(row / 2, coarser->rows - 1);
        static constexpr int32_t kAround[BlockMatch::kMostAtOnce][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        MotionVector candidates[BlockMatch::kMostAtOnce];
        int32_t count = 0;
        for (const auto& [ox, oy] : kAround) {
            const int32_t c = parent_column + ox;
            const int32_t r = parent_row + oy;
            if (c < 0 || r < 0 || c >= coarser->columns || r >= coarser->rows) continue;
            if (coarser_lazy != nullptr && coarser->At(c, r) == kVectorNotFound) FindLazyVector(coarser_lazy, c, r);
            const MotionVector v = coarser->At(c, r);
            candidates[count++] = {2 * v.dx, 2 * v.dy};
        }
        match.TryAll(candidates, count);
        match.Refine(kRefineSteps);
    }
    return match.best();
}

void SizeField(const LumaPlane& plane, int32_t block, const MotionVector& fill, MotionField* field) {
    field->block = block;
    field->columns = (plane.width + block - 1) / block;
    field->rows = (plane.height + block - 1) / block;
    field->vectors.assign(static_cast<size_t>(field->columns) * static_cast<size_t>(field->rows), fill);
}

// One level: every block searched (SearchBlock), a row of blocks compared
// unmoved at once.
void SearchLevel(const LumaPlane& current, const LumaPlane& neighbour, int32_t reach, const MotionSettings& settings,
                 const MotionField* coarser, MotionField* field) {
    const int32_t block = settings.block;
    SizeField(current, block, MotionVector{}, field);
    std::vector<uint32_t> unmoved(static_cast<size_t>(field->columns));  // each block's SAD unmoved
    for (int32_t row = 0; row < field->rows; ++row) {
        const int32_t y = row * block;
        BlockRowSads(current.At(0, y), current.stride, neighbour.At(0, y), neighbour.stride, current.width,
                     std::min(block, current.height - y), block, unmoved.data());
        for (int32_t column = 0; column < field->columns; ++column) {
            field->At(column, row) = SearchBlock(current, neighbour, reach, settings, coarser, nullptr, column, row,
                                                 unmoved[static_cast<size_t>(column)]);
        }
    }
}

}  // namespace

int32_t PyramidLevels(int32_t width, const MotionSettings& settings) {
    int32_t levels = 0;
    while ((width >> levels) > settings.coarsest_width && levels < 6) ++levels;
    return levels;
}

int32_t ReachAtLevel(int32_t level, int32_t levels, const MotionSettings& settings) {
    int32_t reach = settings.top_range;
    for (int32_t l = levels; l > level; --l) reach = 2 * reach + kRefineSteps;
    return reach;
}

void BuildLumaPyramid(const PixelYC* picture, int32_t width, int32_t height, int32_t stride,
                      const MotionSettings& settings, LumaPyramid* pyramid) {
    BuildLumaPyramid(LumaSource::Pixels(picture, stride), width, height, settings, pyramid);
}

void BuildLumaPyramid(const LumaSource& source, int32_t width, int32_t height, const MotionSettings& settings,
                      LumaPyramid* pyramid) {
    const int32_t levels = PyramidLevels(width, settings);
    pyramid->levels.resize(static_cast<size_t>(levels) + 1);
    for (LumaPlane& plane : pyramid->levels) {
        if (plane.samples.get_allocator().arena() != pyramid->arena) {
            plane.samples = decltype(plane.samples)(PlaneAllocator<uint8_t>(pyramid->arena));
        }
    }
    int32_t margins[8];  // PyramidLevels makes at most 6 halvings
    for (int32_t l = 0; l <= levels; ++l) {
        margins[l] = ReachAtLevel(l, levels, settings);
        if (l < kLevelsFoundWhenRead) margins[l] = std::min(margins[l], kFineMargin);
    }
    BuildLumaLevels(source, width, height, settings.despike, margins, levels + 1, pyramid->levels.data());
}

void EstimateMotion(const LumaPyramid& current, const LumaPyramid& neighbour, const MotionSettings& settings,
                    std::vector<MotionField>* scratch, MotionField* field, LazyLevels* lazy) {
    const int32_t levels = static_cast<int32_t>(current.levels.size()) - 1;
    scratch->resize(static_cast<size_t>(std::max(levels, 0)));
    // Levels below this one are left to be found when read.
    const int32_t lazy_below = lazy == nullptr ? 0 : std::min(kLevelsFoundWhenRead, levels + 1);
    const MotionField* coarser = nullptr;
    const LazyLevel* coarser_lazy = nullptr;
    for (int32_t l = levels; l >= 0; --l) {
        MotionField* out = l == 0 ? field : &(*scratch)[static_cast<size_t>(l) - 1];
        const LumaPlane& current_plane = current.levels[static_cast<size_t>(l)];
        const LumaPlane& neighbour_plane = neighbour.levels[static_cast<size_t>(l)];
        const int32_t reach = ReachAtLevel(l, levels, settings);
        if (l < lazy_below) {
            SizeField(current_plane, settings.block, kVectorNotFound, out);
            LazyLevel& level = lazy->levels[l];
            level = {&current_plane, &neighbour_plane, coarser, coarser_lazy, reach, settings, out};
            coarser_lazy = &level;
        } else {
            SearchLevel(current_plane, neighbour_plane, reach, settings, coarser, out);
        }
        coarser = out;
    }
}

void FindLazyVector(const void* lazy_level, int32_t column, int32_t row) {
    const LazyLevel& lazy = *static_cast<const LazyLevel*>(lazy_level);
    const int32_t block = lazy.settings.block;
    const int32_t x = column * block;
    const int32_t y = row * block;
    const uint32_t unmoved = BlockSad(lazy.current->At(x, y), lazy.current->stride, lazy.neighbour->At(x, y),
                                      lazy.neighbour->stride, std::min(block, lazy.current->width - x),
                                      std::min(block, lazy.current->height - y));
    lazy.field->At(column, row) = SearchBlock(*lazy.current, *lazy.neighbour, lazy.reach, lazy.settings, lazy.coarser,
                                              lazy.coarser_lazy, column, row, unmoved);
}

void FindEveryLazyVector(const LazyLevel& lazy) {
    MotionField& field = *lazy.field;
    for (int32_t row = 0; row < field.rows; ++row) {
        for (int32_t column = 0; column < field.columns; ++column) {
            if (field.At(column, row) == kVectorNotFound) FindLazyVector(&lazy, column, row);
        }
    }
}
