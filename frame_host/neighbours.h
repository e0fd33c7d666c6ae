#pragma once

#include <cstddef>

#include "frame_host/filter_host.h"
#include "frame_host/frame_pictures.h"

// The neighbour pictures a frame call gets for one picture of the frame: the
// whole frame (`first_pixel` 0), or a field, whose rows start `first_pixel`
// pixels into each frame picture and lie two frame rows apart. This is the
// one place that chooses what the filter compares a picture with.
FrameNeighbours ChooseNeighbours(const FramePictures& pictures, size_t first_pixel);
