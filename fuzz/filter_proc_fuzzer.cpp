// FilterProc on frames, settings and host answers taken from the input: any
// crash, sanitizer report, or change outside what the call may change is a
// finding. Frames stay within 64 x 64 (plus up to 3 columns and rows of
// max_width / max_height slack) and "pass" within -3 ... 4 so that every
// input runs quickly; every other setting may take any 32-bit value.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/guarded_frame.h"

namespace {

// Mostly near the setting's range, where the filter's decisions change, and
// now and then anything at all.
int32_t TrackValue(FuzzedDataProvider& input, int32_t track) {
    if (input.ConsumeBool()) return input.ConsumeIntegral<int32_t>();
    const TrackSetting& setting = kTrackSettings[track];
    return input.ConsumeIntegralInRange<int32_t>(setting.minimum - 3, setting.maximum + 3);
}

int32_t CheckValue(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) return input.ConsumeIntegral<int32_t>();
    return input.ConsumeIntegralInRange<int32_t>(-1, 2);
}

FrameGeometry Geometry(FuzzedDataProvider& input) {
    FrameGeometry geometry{};
    geometry.width = input.ConsumeIntegralInRange<int32_t>(-2, 64);
    geometry.height = input.ConsumeIntegralInRange<int32_t>(-2, 64);
    geometry.max_width = std::max(geometry.width, 0) + input.ConsumeIntegralInRange<int32_t>(0, 3);
    geometry.max_height = std::max(geometry.height, 0) + input.ConsumeIntegralInRange<int32_t>(0, 3);
    return geometry;
}

FrameCallSettings Settings(FuzzedDataProvider& input) {
    FrameCallSettings settings{};
    for (int32_t track = 0; track < kTrackPasses; ++track) settings.track[track] = TrackValue(input, track);
    settings.track[kTrackPasses] = input.ConsumeIntegralInRange<int32_t>(-3, 4);
    for (int i = 0; i < kCheckCount; ++i) settings.check[i] = CheckValue(input);  // rokina.auf's two boxes
    const bool wild_frames = input.ConsumeBool();
    settings.frame = wild_frames ? input.ConsumeIntegral<int32_t>()
                                 : input.ConsumeIntegralInRange<int32_t>(-1, 4);
    settings.frame_count = wild_frames ? input.ConsumeIntegral<int32_t>()
                                       : input.ConsumeIntegralInRange<int32_t>(0, 5);
    settings.prev_missing = input.ConsumeBool();
    settings.next_missing = input.ConsumeBool();
    settings.is_saving = input.ConsumeIntegralInRange<int>(-1, 2);
    return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const FrameGeometry geometry = Geometry(input);
    const FrameCallSettings settings = Settings(input);

    // The pixels of all four images, interleaved, repeating the rest of the
    // input as often as the frame needs (all zero without any).
    const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
    size_t next_byte = 0;
    auto component = [&]() -> int16_t {
        if (bytes.empty()) return 0;
        const uint8_t low = bytes[next_byte++ % bytes.size()];
        const uint8_t high = bytes[next_byte++ % bytes.size()];
        return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
    };
    const CallPictures pictures =
        MakePictures(geometry, [&](ImageRole, int32_t, int32_t) {
            const int16_t y = component();
            const int16_t cb = component();
            return PixelYC{y, cb, component()};
        });

    GuardedFrame call(pictures, settings);
    call.Run();
    const std::vector<std::string> violations = call.Violations();
    if (!violations.empty()) {
        std::fprintf(stderr, "%s:\n", call.Describe().c_str());
        for (const std::string& violation : violations) std::fprintf(stderr, "  %s\n", violation.c_str());
        std::abort();
    }
    return 0;
}
