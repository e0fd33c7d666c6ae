#include "frame_host/neighbours.h"

FrameNeighbours ChooseNeighbours(const FramePictures& pictures, size_t first_pixel, int32_t stride, int32_t rows,
                                 const MotionSettings* motion, NeighbourScratch* scratch) {
    FrameNeighbours neighbours;
    neighbours.pictures[0] = pictures.previous + first_pixel;
    neighbours.pictures[1] = pictures.current + first_pixel;
    neighbours.pictures[2] = pictures.next + first_pixel;
    neighbours.frame = pictures.frame;
    neighbours.frame_count = pictures.frame_count;
    if (motion == nullptr || scratch == nullptr) return neighbours;

    const size_t pixels = static_cast<size_t>(pictures.width) * static_cast<size_t>(pictures.height);
    if (scratch->aligned_pixels < pixels) {
        for (auto& picture : scratch->aligned) picture = std::make_unique_for_overwrite<PixelYC[]>(pixels);
        scratch->aligned_pixels = pixels;
    }
    const AlignedNeighbours aligned =
        AlignNeighbours(neighbours.pictures[0], {neighbours.pictures[1], pictures.width, rows, stride},
                        neighbours.pictures[2], *motion, &scratch->motion, scratch->aligned[0].get() + first_pixel,
                        scratch->aligned[1].get() + first_pixel,
                        {PyramidOf(pictures.luma[0], first_pixel, pictures.width, stride),
                         PyramidOf(pictures.luma[1], first_pixel, pictures.width, stride),
                         PyramidOf(pictures.luma[2], first_pixel, pictures.width, stride)});
    neighbours.pictures[0] = aligned.previous;
    neighbours.pictures[2] = aligned.next;
    return neighbours;
}
