#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/synthetic_clip.h"
#include "host/filter_table.h"
#include "host/frame_proc_info.h"
#include "host/host_services.h"
#include "host/settings.h"

// The frames and settings every speed measurement uses, so that the figures
// of the native benchmark and of the plug-in under Wine compare.
struct Geometry {
    int32_t width;
    int32_t height;
    int32_t streaks;  // dropouts in the filtered frame
    const char* name;
};
// 300 streaks on each size, and on the small one also as many as the full-HD
// frame has per pixel.
inline constexpr Geometry kBenchGeometries[] = {{1920, 1080, 300, "1920x1080"},
                                                {720, 480, 300, "720x480"},
                                                {720, 480, 50, "720x480-50streaks"}};

struct Mode {
    bool combed;  // the frame is judged combed and repaired in field mode
    int32_t passes;
    const char* name;
};
inline constexpr Mode kBenchModes[] = {{false, 1, "frame/1pass"},
                                       {true, 1, "field/1pass"},
                                       {false, 2, "frame/2pass"},
                                       {true, 2, "field/2pass"}};

// The middle frame of a synthetic clip handed to a filter's frame callback
// the way the host hands it over, default settings apart from "pass".
class FrameCall {
public:
    // Fills the host's slots of `table` and lets the filter derive its
    // thresholds through its update callback.
    FrameCall(FilterTable* table, const Geometry& g, const Mode& mode);

    // Brings the picture back after a call that repaired it in place.
    void Restore() { edit_ = clip_.frames[1]; }

    int Run();

    const FrameProcInfo& Info() const { return info_; }
    const std::vector<PixelYC>& Picture() const { return edit_; }
    const SyntheticClip& Clip() const { return clip_; }
    size_t FrameBytes() const {
        return static_cast<size_t>(info_.max_width) * info_.height * sizeof(PixelYC);
    }

private:
    FilterTable* table_;
    SyntheticClip clip_;
    std::vector<PixelYC> edit_;
    std::vector<PixelYC> temp_;
    int32_t track_[kTrackCount] = {30, 6, 40, 50, 1};
    int32_t check_[kCheckCount] = {1, 0};
    HostServices services_{};
    FrameProcInfo info_{};
};
