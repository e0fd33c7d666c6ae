#include "frame_host/neighbours.h"

FrameNeighbours ChooseNeighbours(const FramePictures& pictures, size_t first_pixel) {
    FrameNeighbours neighbours;
    neighbours.pictures[0] = pictures.previous + first_pixel;
    neighbours.pictures[1] = pictures.current + first_pixel;
    neighbours.pictures[2] = pictures.next + first_pixel;
    neighbours.frame = pictures.frame;
    neighbours.frame_count = pictures.frame_count;
    return neighbours;
}
