// repair_score: how well a filtered clip repairs the streaks drawn by `streaks`.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/repair_score.h"
#include "video/byte_source.h"
#include "video/frame_layout.h"
#include "video/y4m_reader.h"

namespace {

constexpr const char* kUsage =
    "usage: repair_score [--tolerance N] CLEAN.y4m MASK.y4m RESULT.y4m\n"
    "Compares the luma of RESULT with CLEAN, inside and outside the streak MASK\n"
    "(as written by streaks), and prints one line of key=value figures:\n"
    "  frames (scored: as many as RESULT has, up to those of CLEAN), streak_pixels, repaired (share of streak pixels within N levels\n"
    "  of clean, default 8 on the 8-bit scale), changed (share of other pixels\n"
    "  that differ at all), damaged (share of other pixels off by more than N),\n"
    "  lifted (share of other pixels below black that came out exactly black),\n"
    "  lit_changed (share of other pixels above black that differ at all: the\n"
    "  text of a clip of light text on black),\n"
    "  psnr (whole picture) and psnr_mask (streak pixels only), in dB.\n";

// One of the three clips, with its place in the stream and a single frame buffer that each read
// overwrites.
struct Input {
    std::string name;
    std::FILE* file = nullptr;  // left to the end of the program to close
    ByteSource source;
    Y4mFormat format;
    std::vector<uint8_t> frame;
};

// Leaves the source just after the header, ready for NextFrame. On failure it has already printed
// the reason, so the caller only has to exit.
bool Open(Input& input, const std::string& name) {
    input.name = name;
    // Binary mode, because text mode on Windows would translate line ends inside the sample data.
    input.file = std::fopen(name.c_str(), "rb");
    if (!input.file) {
        std::cerr << "repair_score: cannot open " << name << "\n";
        return false;
    }
    input.source = FileSource(input.file);
    const std::string error = ReadY4mHeader(input.source, &input.format);
    if (!error.empty()) {
        std::cerr << "repair_score: " << name << ": " << error << "\n";
        return false;
    }
    // NextFrame takes the buffer's size as the number of bytes in a frame, so it must be set from
    // the header before the first read.
    input.frame.resize(LayoutOf(input.format).frame_bytes);
    return true;
}

// Reads the next frame of `input`; false with `message` set when it is broken.
bool NextFrame(Input& input, FrameRead& status, std::string& message) {
    const FrameReadResult read = ReadY4mFrame(input.source, input.frame.data(), input.frame.size());
    status = read.status;
    message = read.message;
    // The end of the stream counts as success here, so callers must still look at the status
    // before they use the buffer.
    return read.status == FrameRead::kFrame || read.status == FrameRead::kEnd;
}

}  // namespace

int main(int argc, char** argv) {
    int tolerance = 8;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--tolerance" && i + 1 < argc) {
            const std::string value = argv[++i];
            auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), tolerance);
            // The number must fill the whole argument: from_chars stops at the first character it
            // cannot use, so 8x is caught by the pointer and an empty value by the error code.
            if (ec != std::errc() || ptr != value.data() + value.size() || tolerance < 0 || tolerance > 255) {
                std::cerr << "repair_score: --tolerance: bad value '" << value << "'\n";
                return 2;
            }
            continue;
        }
        files.push_back(arg);
    }
    // Mistakes in the command line exit with 2, trouble with the clips themselves with 1.
    if (files.size() != 3) {
        std::cerr << "repair_score: expected CLEAN, MASK and RESULT\n" << kUsage;
        return 2;
    }
    Input clean, mask, result;
    if (!Open(clean, files[0]) || !Open(mask, files[1]) || !Open(result, files[2])) return 1;
    const Y4mFormat& format = clean.format;
    // Only the picture size has to agree. Chroma layouts may differ between the clips, because
    // only luma is compared.
    for (const Input* other : {&mask, &result}) {
        if (other->format.width != format.width || other->format.height != format.height) {
            std::cerr << "repair_score: " << other->name << " is " << other->format.width << "x"
                      << other->format.height << ", " << clean.name << " is " << format.width << "x"
                      << format.height << "\n";
            return 1;
        }
    }
    // TallyFrame reads clean and result with one bit depth, and the mask as one byte per pixel;
    // other depths would make it read the wrong bytes.
    if (result.format.bit_depth != format.bit_depth || mask.format.bit_depth != 8) {
        std::cerr << "repair_score: " << result.name << " must have the sample depth of " << clean.name
                  << ", and " << mask.name << " 8 bits\n";
        return 1;
    }

    // The clean clip alone decides the range. Limited black follows the depth: at 10 bits it is 16
    // << 2 = 64.
    const LumaScale scale{format.bit_depth, tolerance, format.full_range ? 0 : 16 << (format.bit_depth - 8)};
    RepairTally tally;
    FrameRead status = FrameRead::kEnd;
    std::string error;
    // Reads one frame of each clip per turn, in the order clean, mask, result. All three share
    // `status`, so each read must be judged before the next one overwrites it.
    for (int64_t index = 0;; ++index) {
        Input* failed = nullptr;
        if (!NextFrame(clean, status, error)) failed = &clean;
        // The end of the clean clip ends the scoring, and further frames in the other two are not
        // read.
        if (!failed && status == FrameRead::kEnd) break;
        // A mask that ends before the clean clip is an error, since without it the pixels cannot
        // be split. If the read left no message, the report says "missing".
        if (!failed && (!NextFrame(mask, status, error) || status == FrameRead::kEnd)) failed = &mask;
        // A filter that gives back fewer frames is scored on those it gave; `frames` tells.
        if (!failed && !NextFrame(result, status, error)) failed = &result;
        if (failed) {
            std::cerr << "repair_score: " << failed->name << ": frame " << index << " (counting from 0): "
                      << (error.empty() ? "missing" : error) << "\n";
            return 1;
        }
        // The status is now that of the result clip, as the other two had a frame to get this far.
        if (status == FrameRead::kEnd) break;
        // Luma comes first in each frame buffer, so width times height samples from its start
        // cover it and leave chroma out. The cast makes the product a size_t.
        TallyFrame(tally, clean.frame.data(), mask.frame.data(), result.frame.data(),
                   static_cast<size_t>(format.width) * format.height, scale);
    }
    // An empty group gives 0 instead of a division by zero. For a mask without streaks the line
    // therefore shows repaired=0.000000, while psnr_mask is infinite.
    auto share = [](int64_t part, int64_t whole) {
        return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
    };
    // The shares are fractions from 0 to 1, not percentages. Each is divided by its own group:
    // lit_changed by the lit pixels, changed, damaged and lifted by all pixels outside the mask.
    // The overall psnr is computed from the joined error sums and pixel counts, because averaging
    // the decibels of the two groups would give another figure. The casts to long long match %lld
    // where int64_t is a different type.
    std::printf("frames=%lld streak_pixels=%lld repaired=%.6f changed=%.6f damaged=%.6f lifted=%.6f lit_changed=%.6f psnr=%.3f psnr_mask=%.3f\n",
                static_cast<long long>(tally.frames), static_cast<long long>(tally.streak_pixels),
                share(tally.streak_repaired, tally.streak_pixels), share(tally.clean_changed, tally.clean_pixels),
                share(tally.clean_damaged, tally.clean_pixels), share(tally.clean_lifted, tally.clean_pixels),
                share(tally.clean_lit_changed, tally.clean_lit),
                Psnr(tally.squared_error_streaks + tally.squared_error_clean,
                     tally.streak_pixels + tally.clean_pixels, format.bit_depth),
                Psnr(tally.squared_error_streaks, tally.streak_pixels, format.bit_depth));
    return 0;
}
