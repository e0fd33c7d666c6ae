/*
 * Sets up one call of a frame callback on private copies of four images and afterwards reports
 * each rule the call broke as a line of text. MakePictures lays out the images as they stand
 * before the call, and a GuardedFrame copies them into its own blocks, registers the neighbours
 * with the fake host and points the call's info at the two frame buffers. Run has to come before
 * either check, since both compare the blocks, the info and the stored result with the untouched
 * pictures. Violations predicts exactly how often the buffers were exchanged, while
 * BoundaryViolations accepts either arrangement.
 */
#include "tests/guarded_frame.h"

#include "frame_host/editor_frame.h"
#include "host/thresholds.h"

#include <algorithm>
#include <sstream>

namespace {

// The cap holds for one scan, not for a whole report: each ExpectUnchanged call and each colour
// loop counts from zero again.
constexpr size_t kMostReportedPixels = 4;

// Indexed by ImageRole, so the order must follow that enum.
constexpr const char* kImageNames[4] = {"edit buffer", "temp buffer", "prev_image", "next_image"};

bool SamePixel(const PixelYC& a, const PixelYC& b) {
    return a.y == b.y && a.cb == b.cb && a.cr == b.cr;
}

bool SameColour(const PixelYC& a, const PixelYC& b) { return a.cb == b.cb && a.cr == b.cr; }

std::string PixelText(const PixelYC& p) {
    std::ostringstream text;
    text << '{' << p.y << ", " << p.cb << ", " << p.cr << '}';
    return text.str();
}

// Indices run row by row over the full stride: with a stride of 13, index 30 is row 2, column 4.
// The stride must not be 0; the callers are inside loops over existing pixels, which rules that
// out.
std::string PlaceText(size_t index, int32_t stride) {
    std::ostringstream text;
    const auto columns = static_cast<size_t>(stride);
    text << "pixel (row " << index / columns << ", column " << index % columns << ")";
    return text.str();
}

// A negative size counts as 0 before the cast, which would otherwise turn it into a huge unsigned
// number.
size_t PixelCount(const FrameGeometry& geometry) {
    return static_cast<size_t>(std::max(geometry.max_width, 0)) *
           static_cast<size_t>(std::max(geometry.max_height, 0));
}

}  // namespace

extern "C" int LinkedPlusFilterProc(FilterTable* table, FrameProcInfo* info) {
    return RepairEditorFrame(table, info, Thresholds{spike_level, still_level, comb_level});
}

// Only the value 1 counts as saving, so 0 or 2 both let the views paint. The comb map needs both
// of its boxes on, the repairs view just its own.
bool PlusMayPaint(const FrameCallSettings& settings) {
    const int32_t* check = settings.check;
    return settings.is_saving != 1 && ((CheckIsOn(check[kPlusCheckInterlace]) && CheckIsOn(check[kPlusCheckShowCombMap])) ||
                                       CheckIsOn(check[kPlusCheckShowRepairs]));
}

// The geometry must have width <= max_width and height <= max_height, or the indices would run
// into the next row or past the end. A frame area of zero or negative size leaves the images all
// sentinel and never calls `pixels`.
CallPictures MakePictures(const FrameGeometry& geometry, const PixelSource& pixels) {
    CallPictures pictures{geometry, {}, {}};
    const size_t count = PixelCount(geometry);
    const auto stride = static_cast<size_t>(std::max(geometry.max_width, 0));
    pictures.in_frame.assign(count, false);
    for (auto& image : pictures.images) image.assign(count, kSentinel);
    for (int32_t row = 0; row < geometry.height; ++row) {
        for (int32_t column = 0; column < geometry.width; ++column) {
            // Rows are max_width apart, not width: for 12 x 3 in 13 x 4, row 2, column 4 is index
            // 2 * 13 + 4 = 30, and index 12 stays sentinel.
            const size_t index = static_cast<size_t>(row) * stride + static_cast<size_t>(column);
            pictures.in_frame[index] = true;
            for (int role = 0; role < 4; ++role) {
                pictures.images[role][index] = pixels(static_cast<ImageRole>(role), row, column);
            }
        }
    }
    return pictures;
}

// The callback works on the copies in images_, so `pictures` keeps the state from before the call.
// The settings are copied and need not outlive the constructor.
GuardedFrame::GuardedFrame(const CallPictures& pictures, const FrameCallSettings& settings,
                           FrameCallbackFn frame_callback)
    : pictures_(pictures), settings_(settings), pixel_count_(PixelCount(pictures.geometry)),
      frame_callback_(frame_callback) {
    for (int role = 0; role < 4; ++role) {
        // Exactly pixel_count_ pixels: a distinct block even for 0.
        images_[role] = std::make_unique<GuardPagePixels>(pixel_count_);
        std::copy_n(pictures.images[role].data(), pixel_count_, images_[role]->get());
    }

    std::copy_n(settings.track, kTrackCount, host_.track);
    std::copy_n(settings.check, kPlusCheckCount, host_.check);
    host_.saving = settings.is_saving;
    // The filter asks for frame - 1 and frame + 1 as 32-bit numbers, which
    // wrap at the ends of the range.
    const auto here = static_cast<uint32_t>(settings.frame);
    if (!settings.prev_missing) {
        // Unsigned arithmetic keeps the wrap defined: frame 0 registers its neighbour under -1,
        // and the lowest 32-bit frame number under the highest.
        host_.frames[static_cast<int32_t>(here - 1u)] = ImageOf(ImageRole::kPrev)->get();
    }
    if (!settings.next_missing) {
        host_.frames[static_cast<int32_t>(here + 1u)] = ImageOf(ImageRole::kNext)->get();
    }

    const FrameGeometry& geometry = pictures.geometry;
    // The callback may exchange these two pointers in info_; images_ stays in role order, which
    // lets the checks tell which buffer ended up where.
    info_.edit_image = images_[static_cast<int>(ImageRole::kEdit)]->get();
    info_.temp_image = images_[static_cast<int>(ImageRole::kTemp)]->get();
    info_.width = geometry.width;
    info_.height = geometry.height;
    info_.max_width = geometry.max_width;
    info_.max_height = geometry.max_height;
    info_.frame = settings.frame;
    info_.frame_count = settings.frame_count;
    info_.edit_handle = host_.edit_handle();
}

// Nothing is reset here, so a second call would start from the pixels and pointers the first one
// left, while Violations counts the exchanges of a single call.
int GuardedFrame::Run() {
    host_.Update();
    result_ = frame_callback_(host_.table(), &info_);
    return result_;
}

// With `frame_area_too` false, just the pixels outside the width x height area are compared, for a
// buffer whose picture the callback may rewrite.
void GuardedFrame::ExpectUnchanged(ImageRole role, bool frame_area_too,
                                   std::vector<std::string>& out) const {
    const GuardPagePixels& now = *ImageOf(role);
    const std::vector<PixelYC>& before = Before(role);
    size_t reported = 0;
    for (size_t i = 0; i < pixel_count_ && reported < kMostReportedPixels; ++i) {
        const bool in_frame = pictures_.in_frame[i];
        if ((frame_area_too || !in_frame) && !SamePixel(now[i], before[i])) {
            std::ostringstream text;
            text << kImageNames[static_cast<int>(role)] << ": "
                 << PlaceText(i, pictures_.geometry.max_width)
                 << (in_frame ? "" : " outside the frame") << " changed from "
                 << PixelText(before[i]) << " to " << PixelText(now[i]);
            out.push_back(text.str());
            ++reported;
        }
    }
}

std::vector<std::string> GuardedFrame::Violations() const {
    std::vector<std::string> out;
    if (result_ != 1) out.push_back("FilterProc returned " + std::to_string(result_) + ", not 1");

    const FrameCallSettings& s = settings_;
    const bool map_display = CheckIsOn(s.check[kCheckInterlace]) && s.is_saving != 1 &&
                             CheckIsOn(s.check[kCheckShowCombMap]);
    // The neighbours the passes would compare with, after the clip-end rules;
    // with neither of them present no pass runs.
    bool have_prev = !s.prev_missing;
    bool have_next = !s.next_missing;
    // The order matters, as the second rule sees the result of the first. For frame 0 of 1 both
    // flags end up as whether the next frame is present. The 64-bit sums keep the lowest and
    // highest frame numbers from overflowing.
    if (int64_t{s.frame} - 1 < 0) have_prev = have_next;
    if (int64_t{s.frame} + 1 >= s.frame_count) have_next = have_prev;
    const int64_t passes = have_prev || have_next ? std::max(s.track[kTrackPasses], 0) : 0;
    // The map display counts as one exchange whatever the pass count and the neighbours are; a
    // negative pass count gives none.
    const int64_t exchanges = map_display ? 1 : passes;

    const GuardPagePixels& edit = *ImageOf(ImageRole::kEdit);
    const GuardPagePixels& temp = *ImageOf(ImageRole::kTemp);
    // Exchanges cancel in pairs: after 3 the temp buffer is in edit_image, after 2 both are back
    // in place.
    const bool exchanged = exchanges % 2 == 1;
    if (info_.edit_image != (exchanged ? temp : edit).get() ||
        info_.temp_image != (exchanged ? edit : temp).get()) {
        std::ostringstream text;
        text << "after " << exchanges
             << " exchanges edit_image and temp_image are not the expected buffers";
        out.push_back(text.str());
    }

    ExpectUnchanged(ImageRole::kPrev, true, out);
    ExpectUnchanged(ImageRole::kNext, true, out);
    // The map is expected in the temp buffer, so the edit buffer must then stay whole. Repair
    // passes may write the frame area of both.
    ExpectUnchanged(ImageRole::kEdit, exchanges == 0 || map_display, out);
    ExpectUnchanged(ImageRole::kTemp, exchanges == 0, out);
    // Without an exchange both buffers have just been compared in full, and the temp buffer's own
    // colours need not match the input's.
    if (exchanges == 0) return out;

    const std::vector<PixelYC>& input = Before(ImageRole::kEdit);
    size_t reported = 0;
    for (size_t i = 0; i < pixel_count_ && reported < kMostReportedPixels; ++i) {
        if (!pictures_.in_frame[i]) continue;
        // Comparing cr with pixel 0 demands one colour for the whole map, so a mix of grey and red
        // pixels is reported. Pixel 0 is inside the frame whenever any pixel is.
        const bool grey_or_red = temp[i].cb == 0 && (temp[i].cr == 0 || temp[i].cr == 2047) &&
                                 temp[i].cr == temp[0].cr;
        // Both buffers must carry the edit buffer's original colour, whichever holds the result;
        // luma is free to change.
        const bool colour_kept = SameColour(edit[i], input[i]) && SameColour(temp[i], input[i]);
        if (map_display ? grey_or_red : colour_kept) continue;
        std::ostringstream fault;
        fault << PlaceText(i, pictures_.geometry.max_width) << ": ";
        if (map_display) {
            fault << "map display shows colour " << PixelText(temp[i])
                  << ", neither grey nor the same combed red everywhere";
        } else {
            fault << "a repair pass changed the colour of " << PixelText(input[i]) << " to "
                  << PixelText(edit[i]) << " (edit buffer) and " << PixelText(temp[i])
                  << " (temp buffer)";
        }
        out.push_back(fault.str());
        ++reported;
    }
    return out;
}

std::vector<std::string> GuardedFrame::BoundaryViolations(bool colour_may_change) const {
    std::vector<std::string> out;
    if (result_ != 1) out.push_back("the frame call returned " + std::to_string(result_) + ", not 1");
    const PixelYC* const edit = ImageOf(ImageRole::kEdit)->get();
    const PixelYC* const temp = ImageOf(ImageRole::kTemp)->get();
    // Either order passes, but the same buffer in both places does not.
    const bool exchanged = info_.edit_image == temp && info_.temp_image == edit;
    if (!exchanged && !(info_.edit_image == edit && info_.temp_image == temp)) {
        out.push_back("edit_image and temp_image are not the two buffers");
        // The colour check below reads through info_.edit_image, which must not happen when it may
        // point anywhere.
        return out;
    }
    ExpectUnchanged(ImageRole::kPrev, true, out);
    ExpectUnchanged(ImageRole::kNext, true, out);
    ExpectUnchanged(ImageRole::kEdit, false, out);
    ExpectUnchanged(ImageRole::kTemp, false, out);
    if (colour_may_change) return out;
    const std::vector<PixelYC>& input = Before(ImageRole::kEdit);
    size_t reported = 0;
    for (size_t i = 0; i < pixel_count_ && reported < kMostReportedPixels; ++i) {
        // Just the picture handed back is compared; the colours in the other buffer's frame area
        // are left unchecked.
        if (!pictures_.in_frame[i] || SameColour(info_.edit_image[i], input[i])) continue;
        out.push_back(PlaceText(i, pictures_.geometry.max_width) + ": the colour of " + PixelText(input[i]) +
                      " changed to " + PixelText(info_.edit_image[i]));
        ++reported;
    }
    return out;
}

// Gives the geometry and every setting as plain numbers, but no pixels, so a call can be set up
// again from the message only together with its pixel source.
std::string GuardedFrame::Describe() const {
    const FrameGeometry& g = pictures_.geometry;
    std::ostringstream text;
    text << g.width << " x " << g.height << " in " << g.max_width << " x " << g.max_height
         << ", track {";
    for (int i = 0; i < kTrackCount; ++i) text << (i ? ", " : "") << settings_.track[i];
    text << "}, check {";
    for (int i = 0; i < kPlusCheckCount; ++i) text << (i ? ", " : "") << settings_.check[i];
    text << "}, frame " << settings_.frame << " of " << settings_.frame_count
         << (settings_.prev_missing ? ", no previous frame" : "")
         << (settings_.next_missing ? ", no next frame" : "") << ", is_saving "
         << settings_.is_saving;
    return text.str();
}
