#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/fake_host.h"

// One frame call set up the way a careless but legal host could hand it over,
// for checking that the filter touches nothing it must not. Every image (the
// two frame buffers and both neighbours) is its own heap block of exactly
// max_width x max_height pixels, so that AddressSanitizer reports any access
// past it, and everything outside the width x height area carries a sentinel.
// A FakeHost serves the neighbours and the settings.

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
    int32_t check[kCheckCount];
    int32_t frame = 1;
    int32_t frame_count = 3;
    bool prev_missing = false;  // get_cached_frame answers null for frame - 1
    bool next_missing = false;  // ... and for frame + 1
    int is_saving = 0;          // what is_saving answers
};

// The four images of a frame call as they stand before it, each
// max_width x max_height pixels, the sentinel outside the frame area.
struct FramePictures {
    FrameGeometry geometry;
    std::vector<PixelYC> images[4];  // by ImageRole
    std::vector<bool> in_frame;      // by pixel index: inside the width x height area
};

FramePictures MakePictures(const FrameGeometry& geometry, const PixelSource& pixels);

class GuardedFrame {
public:
    // `pictures` must outlive the call: the images are compared against it.
    GuardedFrame(const FramePictures& pictures, const FrameCallSettings& settings);
    GuardedFrame(const GuardedFrame&) = delete;
    GuardedFrame& operator=(const GuardedFrame&) = delete;

    // FilterUpdate, then FilterProc; returns FilterProc's result.
    int Run();

    // What the call did that it must not have done, one line each; empty
    // when it kept to the frame area, to the luma outside the map display
    // and to its own buffers.
    std::vector<std::string> Violations() const;

    // "12 x 3 in 13 x 4, track {...}, check {...}, frame 1 of 3", for messages.
    std::string Describe() const;

private:
    using Image = std::unique_ptr<PixelYC[]>;

    const Image& ImageOf(ImageRole role) const { return images_[static_cast<int>(role)]; }
    const std::vector<PixelYC>& Before(ImageRole role) const {
        return pictures_.images[static_cast<int>(role)];
    }
    void ExpectUnchanged(ImageRole role, bool frame_area_too, std::vector<std::string>& out) const;

    const FramePictures& pictures_;
    FrameCallSettings settings_;
    size_t pixel_count_;
    Image images_[4];  // by ImageRole: exact-size blocks the filter works on
    FakeHost host_;
    FrameProcInfo info_{};
    int result_ = -1;
};
