/*
 * Runs one Y4M clip through the streak painter, a frame at a time. The header is read first and
 * gives both the frame size and the header of the mask stream. After that each frame is read into
 * one reused buffer, painted in place by DrawStreaks and written out together with its mask. A
 * failure prints a message and ends the run with status 1; frames already written stay written.
 */
#include "tools/run_streaks.h"

#include <cstdint>
#include <sstream>
#include <vector>

#include "video/frame_layout.h"
#include "video/y4m_reader.h"
#include "video/y4m_writer.h"

namespace {

// An 8-bit luma-only stream with the size, rate, interlacing and aspect of `format`.
Y4mFormat MaskFormatLike(const Y4mFormat& format) {
    std::istringstream fields(format.header_line);
    std::string field;
    std::string line;
    fields >> line;
    while (fields >> field) {
        // The C field is left out because Cmono takes its place below.
        if (field[0] == 'W' || field[0] == 'H' || field[0] == 'F' || field[0] == 'I' || field[0] == 'A')
            line += " " + field;
    }
    Y4mFormat mask;
    ParseY4mHeader(line + " Cmono", &mask);
    return mask;
}

}  // namespace

int RunStreaks(const ByteSource& in, const std::string& input_name, std::FILE* noisy, std::FILE* mask,
               const StreakOptions& options, std::ostream& errors) {
    Y4mFormat format;
    const std::string error = ReadY4mHeader(in, &format);
    if (!error.empty()) {
        errors << "streaks: " << input_name << ": " << error << '\n';
        return 1;
    }
    const FrameLayout layout = LayoutOf(format);
    const Y4mFormat mask_format = MaskFormatLike(format);
    if (!WriteY4mHeader(noisy, format) || !WriteY4mHeader(mask, mask_format)) {
        errors << "streaks: could not write the output headers\n";
        return 1;
    }

    std::vector<uint8_t> frame(layout.frame_bytes);
    std::vector<uint8_t> drawn;
    for (int64_t index = 0;; ++index) {
        const FrameReadResult read = ReadY4mFrame(in, frame.data(), frame.size());
        if (read.status == FrameRead::kEnd) break;
        if (read.status != FrameRead::kFrame) {
            // When frame 3 is broken, index is 3 and frames 0, 1 and 2 are out, so index is also
            // the number of frames written.
            errors << "streaks: " << input_name << ": frame " << index << " (counting from 0): " << read.message
                   << "; the " << index << " complete frames before it were written\n";
            return 1;
        }
        // Luma lies at the front of the frame buffer and is all that is handed over, so chroma
        // passes through unchanged.
        DrawStreaks(LumaPlane{frame.data(), format.width, format.height, format.bit_depth}, drawn, index,
                    options);
        if (!WriteY4mFrame(noisy, read.frame_parameters, frame.data(), frame.size()) ||
            !WriteY4mFrame(mask, "", drawn.data(), drawn.size())) {
            errors << "streaks: could not write frame " << index << " (disk full or output closed?)\n";
            return 1;
        }
    }
    // Buffered data can still fail to be written, and main does not close standard output, so this
    // flush is where such a failure shows.
    if (std::fflush(noisy) != 0 || std::fflush(mask) != 0) {
        errors << "streaks: could not finish writing the output\n";
        return 1;
    }
    return 0;
}
