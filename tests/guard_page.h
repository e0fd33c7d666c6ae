#pragma once

#include <cstddef>

#include "host/pixel_yc.h"

// `count` pixels whose last byte lies just before a page that may not be
// touched, so that a read or write past the end stops the test at once
// (on Windows under Wine as natively). Under AddressSanitizer, which sees
// any stray access of a heap block, it is a heap block of exactly that size.
// Zero pixels are a distinct, empty block too.
class GuardPagePixels {
public:
    explicit GuardPagePixels(size_t count);
    ~GuardPagePixels();
    GuardPagePixels(const GuardPagePixels&) = delete;
    GuardPagePixels& operator=(const GuardPagePixels&) = delete;

    PixelYC* get() const { return pixels_; }
    PixelYC& operator[](size_t i) const { return pixels_[i]; }

private:
    PixelYC* pixels_ = nullptr;
    void* mapping_ = nullptr;
    size_t mapped_bytes_ = 0;
};
