#pragma once

#include <string_view>

// How a Y4M stream (its header's I field) or one frame (its frame header's
// I tag) says its fields were sampled.
enum class Y4mInterlace {
    kUnknown,      // no tag, "I?", or a tag that is not understood
    kProgressive,  // Ip; a frame's Ixpz
    kTopFirst,     // It; a frame's Iti? or ITi?
    kBottomFirst,  // Ib; a frame's Ibi? or IBi?
    kMixed,        // Im: each frame's own tag says
};

// The value of a stream header's I field ("p", "t", "b", "m", "?").
Y4mInterlace StreamInterlace(std::string_view value);

// The I tag among a frame header's parameters (what follows "FRAME"), in the
// three-character form Ixyz: x the presentation (t, T, b, B top or bottom
// field first; 1, 2, 3 a progressive frame shown once, twice or three times),
// y the temporal sampling (p progressive, i interlaced), z the spatial one
// (p, i, ?). A frame sampled as interlaced yields its field order (top first
// unless the presentation says bottom); kUnknown without a well-formed tag.
Y4mInterlace FrameInterlace(std::string_view frame_parameters);

// "It, top field first" and so on, for messages.
const char* InterlaceName(Y4mInterlace interlace);
