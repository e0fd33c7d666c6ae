/*
 * Splits small pictures into their two fields, weaves them back and copies one field's rows alone,
 * checking each result pixel by pixel against a numbered source. The fields that SplitFields fills
 * are the input of WeaveFields, so the weave check builds on the split check before it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "video/fields.h"

namespace {

// Pixel i gets y = i, cb = -i and cr = 7i, so a misplaced pixel or swapped components show up:
// pixel 5 is {5, -5, 35}.
std::vector<PixelYC> Numbered(int32_t width, int32_t height) {
    std::vector<PixelYC> picture(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < picture.size(); ++i) {
        picture[i] = {static_cast<int16_t>(i), static_cast<int16_t>(-static_cast<int>(i)), static_cast<int16_t>(7 * i)};
    }
    return picture;
}

bool Same(const PixelYC& a, const PixelYC& b) { return a.y == b.y && a.cb == b.cb && a.cr == b.cr; }

// Heights 1 to 6: odd ones give the top field the extra row.
TEST(Fields, SplitTakesAlternateRowsAndWeaveGivesThePictureBackExactly) {
    constexpr int32_t kWidth = 3;
    for (int32_t height = 1; height <= 6; ++height) {
        SCOPED_TRACE("height " + std::to_string(height));
        const std::vector<PixelYC> picture = Numbered(kWidth, height);
        const int32_t top_rows = FieldRows(height, Field::kTop);
        const int32_t bottom_rows = FieldRows(height, Field::kBottom);
        EXPECT_EQ(top_rows, (height + 1) / 2);
        EXPECT_EQ(top_rows + bottom_rows, height);
        std::vector<PixelYC> top(static_cast<size_t>(kWidth * top_rows));
        std::vector<PixelYC> bottom(static_cast<size_t>(kWidth * bottom_rows));
        SplitFields(picture.data(), kWidth, height, top.data(), bottom.data());
        for (int32_t r = 0; r < height; ++r) {
            // Row r is row r / 2 of its field: row 3 is row 1 of the bottom one.
            const std::vector<PixelYC>& field = r % 2 == 0 ? top : bottom;
            for (int32_t c = 0; c < kWidth; ++c) {
                EXPECT_TRUE(Same(field[static_cast<size_t>(r / 2 * kWidth + c)], picture[static_cast<size_t>(r * kWidth + c)]))
                    << r << "," << c;
            }
        }
        // No numbered pixel has y = -1, so one left unwritten fails below.
        std::vector<PixelYC> woven(picture.size(), PixelYC{-1, -1, -1});
        WeaveFields(top.data(), bottom.data(), kWidth, height, woven.data());
        for (size_t i = 0; i < picture.size(); ++i) EXPECT_TRUE(Same(woven[i], picture[i])) << i;

        for (const Field field : {Field::kTop, Field::kBottom}) {
            std::vector<PixelYC> copy(picture.size(), PixelYC{-1, -1, -1});
            CopyFieldRows(picture.data(), copy.data(), kWidth, height, field);
            for (size_t i = 0; i < picture.size(); ++i) {
                // The enumerator's value is used as the row parity, so kTop must be 0 and kBottom
                // 1. Pixel 4 lies in row 4 / 3 = 1, a bottom row.
                const bool in_field = static_cast<int32_t>(i) / kWidth % 2 == static_cast<int>(field);
                EXPECT_TRUE(Same(copy[i], in_field ? picture[i] : PixelYC{-1, -1, -1})) << i;
            }
        }
    }
}

}  // namespace
