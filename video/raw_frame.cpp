/*
 * Copies pixels between PixelYC in memory and a packed little-endian byte form, one function for
 * each direction, each undoing the other.
 */
#include "video/raw_frame.h"

#include <bit>
#include <cstring>

namespace {

int16_t LoadLittle(const uint8_t* p) {
    // The bytes are joined as an unsigned word and then taken as signed, so 0xff, 0xff gives -1.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void StoreLittle(int16_t value, uint8_t* p) {
    const auto bits = static_cast<uint16_t>(value);
    p[0] = static_cast<uint8_t>(bits & 0xff);
    p[1] = static_cast<uint8_t>(bits >> 8);
}

}  // namespace

void RawToPicture(const uint8_t* bytes, size_t pixels, PixelYC* picture) {
    // On a little-endian machine the bytes already have the memory order, so one copy does; this
    // relies on PixelYC being y, cb, cr in 6 bytes.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(picture, bytes, pixels * kRawBytesPerPixel);
        return;
    }
    for (size_t i = 0; i < pixels; ++i, bytes += kRawBytesPerPixel) {
        picture[i] = PixelYC{LoadLittle(bytes), LoadLittle(bytes + 2), LoadLittle(bytes + 4)};
    }
}

void PictureToRaw(const PixelYC* picture, size_t pixels, uint8_t* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, picture, pixels * kRawBytesPerPixel);
        return;
    }
    for (size_t i = 0; i < pixels; ++i, bytes += kRawBytesPerPixel) {
        StoreLittle(picture[i].y, bytes);
        StoreLittle(picture[i].cb, bytes + 2);
        StoreLittle(picture[i].cr, bytes + 4);
    }
}
