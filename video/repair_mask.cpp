/*
 * Compares two pictures pixel by pixel and writes one mask sample for each, using the same
 * IsRepair test as the repair counts.
 */
#include "video/repair_mask.h"

#include "video/luma_repairs.h"

void WriteRepairMask(const PixelYC* input, const PixelYC* output, int32_t width, int32_t rows,
                     bool lifts_are_repairs, int bytes_per_sample, uint16_t maximum, uint8_t* mask,
                     ptrdiff_t stride) {
    for (int32_t row = 0; row < rows; ++row) {
        const size_t first = static_cast<size_t>(row) * static_cast<size_t>(width);
        // The stride counts bytes even for 2-byte samples, so the row is located before the cast
        // to words.
        uint8_t* const line = mask + row * stride;
        for (int32_t x = 0; x < width; ++x) {
            const bool repaired = IsRepair(input[first + x], output[first + x], lifts_are_repairs);
            if (bytes_per_sample == 1) {
                line[x] = repaired ? static_cast<uint8_t>(maximum) : 0;
            } else {
                reinterpret_cast<uint16_t*>(line)[x] = repaired ? maximum : 0;
            }
        }
    }
}
