#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/fake_host.h"
#include "tests/guard_page.h"

// One frame call set up the way a careless but legal host could hand it over,
// for checking that the filter touches nothing it must not. Every image (the
// two frame buffers and both neighbours) is a block of exactly max_width x
// max_height pixels that ends at a guard page (a heap block under
// AddressSanitizer), so that any access past it stops the test, and
// everything outside the width x height area carries a sentinel. A FakeHost
// serves the neighbours and the settings.

struct FrameGeometry {
    int32_t width;
    int32_t height;
    int32_t max_width;
    int32_t max_height;
};

enum class ImageRole { kEdit, kTemp, kPrev, kNext };

// The frame-area pixels of each image; everything else gets the sentinel.
using PixelSource = std::function<PixelYC(ImageRole role, int32_t row, int32_t column)>;

struct FrameCallSettings {
    int32_t track[kTrackCount];
    int32_t check[kPlusCheckCount];  // rokina.auf's two boxes first; the rest for rokina_plus.auf
    int32_t frame = 1;
    int32_t frame_count = 3;
    bool prev_missing = false;  // get_cached_frame answers null for frame - 1
    bool next_missing = false;  // ... and for frame + 1
    int is_saving = 0;          // what is_saving answers
};

// The four images of a frame call as they stand before it, each
// max_width x max_height pixels, the sentinel outside the frame area.
struct CallPictures {
    FrameGeometry geometry;
    std::vector<PixelYC> images[4];  // by ImageRole
    std::vector<bool> in_frame;      // by pixel index: inside the width x height area
};

CallPictures MakePictures(const FrameGeometry& geometry, const PixelSource& pixels);

// rokina_plus.auf's frame call linked in: its frame path, compared against
// the thresholds FilterUpdate derived last.
extern "C" int LinkedPlusFilterProc(FilterTable* table, FrameProcInfo* info);

// Whether rokina_plus.auf may change the colour with these settings: the
// comb map or the tuning view, while the host does not save.
bool PlusMayPaint(const FrameCallSettings& settings);

class GuardedFrame {
public:
    // `pictures` must outlive the call: the images are compared against it.
    // `frame_callback` is the filter's frame call (FilterProc, or that of
    // rokina_plus.auf linked in), compared against FilterUpdate's thresholds.
    GuardedFrame(const CallPictures& pictures, const FrameCallSettings& settings,
                 FrameCallbackFn frame_callback = FilterProc);
    GuardedFrame(const GuardedFrame&) = delete;
    GuardedFrame& operator=(const GuardedFrame&) = delete;

    // FilterUpdate, then the frame call; returns the frame call's result.
    int Run();

    // What FilterProc did that it must not have done, one line each; empty
    // when it kept to the frame area, to the luma outside the map display
    // and to its own buffers.
    std::vector<std::string> Violations() const;

    // What any frame call must not do: return other than 1, hand back other
    // than its two buffers, write into a neighbour frame or outside the
    // frame area; and, unless `colour_may_change` (a view that paints),
    // change the colour of the picture it hands back.
    std::vector<std::string> BoundaryViolations(bool colour_may_change) const;

    // "12 x 3 in 13 x 4, track {...}, check {...}, frame 1 of 3", for messages.
    std::string Describe() const;

private:
    using Image = std::unique_ptr<GuardPagePixels>;

    const Image& ImageOf(ImageRole role) const { return images_[static_cast<int>(role)]; }
    const std::vector<PixelYC>& Before(ImageRole role) const {
        return pictures_.images[static_cast<int>(role)];
    }
    void ExpectUnchanged(ImageRole role, bool frame_area_too, std::vector<std::string>& out) const;

    const CallPictures& pictures_;
    FrameCallSettings settings_;
    size_t pixel_count_;
    Image images_[4];  // by ImageRole: exact-size blocks the filter works on
    FakeHost host_;
    FrameCallbackFn frame_callback_;
    FrameProcInfo info_{};
    int result_ = -1;
};
