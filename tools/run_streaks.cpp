#include "tools/run_streaks.h"

#include <cstdint>
#include <vector>

#include "tools/y4m_stream.h"

int RunStreaks(std::istream& in, const std::string& input_name, std::ostream& noisy,
               std::ostream& mask, const StreakOptions& options, std::ostream& errors) {
    Y4mFormat format;
    std::string error = ReadY4mHeader(in, format);
    if (!error.empty()) {
        errors << "streaks: " << input_name << ": " << error << '\n';
        return 1;
    }
    const Y4mFormat mask_format = MonoFormatLike(format);
    WriteY4mHeader(noisy, format);
    WriteY4mHeader(mask, mask_format);

    std::vector<uint8_t> frame;
    std::vector<uint8_t> drawn;
    int64_t index = 0;
    for (;; ++index) {
        const FrameRead read = ReadY4mFrame(in, format, frame, error);
        if (read == FrameRead::kEnd) break;
        if (read == FrameRead::kError) {
            errors << "streaks: " << input_name << ": frame " << index << " (counting from 0): " << error
                   << "; the " << index << " complete frames before it were written\n";
            return 1;
        }
        DrawStreaks(LumaPlane{frame.data(), format.width, format.height, format.bit_depth}, drawn, index,
                    options);
        WriteY4mFrame(noisy, frame);
        WriteY4mFrame(mask, drawn);
        if (!noisy || !mask) {
            errors << "streaks: could not write frame " << index << " (disk full or output closed?)\n";
            return 1;
        }
    }
    noisy.flush();
    mask.flush();
    if (!noisy || !mask) {
        errors << "streaks: could not finish writing the output\n";
        return 1;
    }
    return 0;
}
