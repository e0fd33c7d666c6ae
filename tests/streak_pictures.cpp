/*
 * Computes each pixel from its row and column alone, so a picture of any size needs no storage and
 * comes out the same on each call. StreakPicture chooses by role: the damaged picture for kEdit,
 * one constant pixel for kTemp, the background for the neighbours.
 */
#include "tests/streak_pictures.h"

#include <cstdint>
#include <limits>

namespace {

PixelYC Background(int32_t row, int32_t column, bool combed) {
    const int32_t base = combed ? (row % 2 == 0 ? 300 : 1500) : 500 + (column * 7 + row * 3) % 40;
    return PixelYC{static_cast<int16_t>(base), static_cast<int16_t>((column * 37) % 256 - 128),
                   static_cast<int16_t>((row * 53) % 256 - 128)};
}

PixelYC Damaged(int32_t row, int32_t column, bool combed) {
    PixelYC p = Background(row, column, combed);
    // Later lines override earlier ones: row 0, column 0 meets the last three conditions and ends
    // at the 16-bit minimum.
    if (row % 5 == 3 && column % 16 >= 1 && column % 16 < 9) p.y = static_cast<int16_t>(p.y + 1800);
    if ((row * 13 + column * 7) % 17 == 0) p.y = -40;
    if ((row * 31 + column) % 97 == 0) p.y = std::numeric_limits<int16_t>::max();
    if ((row * 31 + column) % 89 == 0) p.y = std::numeric_limits<int16_t>::min();
    return p;
}

}  // namespace

PixelSource StreakPicture(bool combed) {
    return [combed](ImageRole role, int32_t row, int32_t column) {
        switch (role) {
            case ImageRole::kEdit: return Damaged(row, column, combed);
            case ImageRole::kTemp: return PixelYC{-1, 77, -77};
            case ImageRole::kPrev:
            case ImageRole::kNext: break;
        }
        return Background(row, column, combed);
    };
}
