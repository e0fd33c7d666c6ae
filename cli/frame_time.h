#pragma once

#include <cstdint>

// Frames per second as a fraction; 0/0 when the stream does not say.
struct FrameRate {
    int64_t numerator = 0;
    int64_t denominator = 0;
};

// A frame's time in seconds, the one place it is looked up: the source's own
// time where it gives one (FrameTags::seconds, negative when it does not),
// else frame number over frame rate; NaN when neither is known (raw frames, a
// Y4M header without a rate).
double FrameTime(int64_t frame, double source_seconds, const FrameRate& rate);
