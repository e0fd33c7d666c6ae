/*
 * Gathers the previous, current and next picture for one filter call, and with motion settings
 * moves the outer two onto the current one. A filter that reads block shifts gets the original
 * pictures plus a list of shifts; another gets the pictures AlignNeighbours returns. Both routes
 * use buffers in the scratch, which must stay untouched until the filter call is over.
 */
#include "frame_host/neighbours.h"

FrameNeighbours ChooseNeighbours(const FramePictures& pictures, size_t first_pixel, int32_t stride, int32_t rows,
                                 const MotionSettings* motion, NeighbourScratch* scratch, bool shifts_read) {
    FrameNeighbours neighbours;
    neighbours.pictures[0] = pictures.previous + first_pixel;
    neighbours.pictures[1] = pictures.current + first_pixel;
    neighbours.pictures[2] = pictures.next + first_pixel;
    neighbours.frame = pictures.frame;
    neighbours.frame_count = pictures.frame_count;
    if (motion == nullptr || scratch == nullptr) return neighbours;

    const PictureView current{neighbours.pictures[1], pictures.width, rows, stride};
    const BuiltPyramids built{PyramidOf(pictures.luma[0], first_pixel, pictures.width, stride),
                              PyramidOf(pictures.luma[1], first_pixel, pictures.width, stride),
                              PyramidOf(pictures.luma[2], first_pixel, pictures.width, stride)};
    if (shifts_read) {
        // The filter compares a few percent of the pixels with the
        // neighbours: the finest vectors are found only for the blocks it reads.
        const NeighbourMotion found = EstimateNeighbourMotion(neighbours.pictures[0], current, neighbours.pictures[2],
                                                              *motion, &scratch->motion, built, true);
        const int ends[2] = {0, 2};
        const MotionField* fields[2] = {found.previous, found.next};
        const LazyLevel* finest[2] = {found.previous_finest, found.next_finest};
        for (int i = 0; i < 2; ++i) {
            // A neighbour without a motion field is left out and read unmoved. The list has no
            // gaps: if only the next picture has a field, it takes moved[0].
            if (fields[i] == nullptr) continue;
            neighbours.moved[neighbours.moved_count++] = {neighbours.pictures[ends[i]],
                                                          ShiftsOf(*fields[i], FindLazyVector, finest[i])};
        }
        return neighbours;
    }

    // Sized for the whole frame even when a field is asked for, as both fields use the same
    // buffers. At 720 x 480 that is 345600 pixels; the bottom field starts at pixel 720 and its
    // 240 rows, 1440 apart, end exactly there.
    const size_t pixels = static_cast<size_t>(pictures.stride > 0 ? pictures.stride : pictures.width) *
                          static_cast<size_t>(pictures.height);
    // The buffers only grow, and fresh ones are left uninitialised.
    if (scratch->aligned_pixels < pixels) {
        for (auto& picture : scratch->aligned) picture = std::make_unique_for_overwrite<PixelYC[]>(pixels);
        scratch->aligned_pixels = pixels;
    }
    const AlignedNeighbours aligned =
        AlignNeighbours(neighbours.pictures[0], current, neighbours.pictures[2], *motion, &scratch->motion,
                        scratch->aligned[0].get() + first_pixel, scratch->aligned[1].get() + first_pixel, built);
    neighbours.pictures[0] = aligned.previous;
    neighbours.pictures[2] = aligned.next;
    return neighbours;
}
